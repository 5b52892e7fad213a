#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/PictureAsset.h"

namespace engine {

class BackgroundWork;

// One memory budget for every decoded picture the game shows from outside (house adverts,
// more-games tiles, cached pictures). Displays ask for a picture each frame they show it; it is
// decoded in the background, a few at a time, most recently asked first, and scaled down to the
// size it is drawn at. Decoded pixels stay within the budget: the least recently shown go first,
// but never one shown in this frame or the last, so what is on screen does not flicker.
class PictureMemory {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = 64u << 20;
    static constexpr int kDefaultDecodesAtOnce = 2;
    // A request no display has repeated for this many frames is dropped before it is decoded.
    static constexpr std::int64_t kForgetFrames = 30;

    explicit PictureMemory(BackgroundWork& work, std::size_t budgetBytes = kDefaultBudgetBytes,
                           int decodesAtOnce = kDefaultDecodesAtOnce);
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // For a display about to show the picture in a box of maxWidth x maxHeight pixels: what to
    // draw now (null while nothing is decoded), and a decode when what is held is missing or
    // smaller than the box asks.
    std::shared_ptr<const Picture> Show(const std::shared_ptr<PictureAsset>& picture, int maxWidth,
                                        int maxHeight);
    // Main thread, once a frame after the displays have asked: starts the next decodes.
    void Pump();

    std::size_t held() const { return held_; }  // bytes of decoded pixels kept
    std::size_t budget() const { return budget_; }
    void SetBudget(std::size_t bytes);
    int decoding() const { return running_; }
    std::int64_t decodesStarted() const { return started_; }

  private:
    struct Entry {
        std::weak_ptr<PictureAsset> asset;
        std::shared_ptr<const Picture> pixels;
        int boxWidth = 0, boxHeight = 0;  // the box the pixels were made for
        bool whole = false;               // the pixels are the whole picture, not scaled
        std::int64_t lastShown = -1;
        bool running = false;
        int wantWidth = 0, wantHeight = 0;  // a decode asked for and not started
        std::int64_t lastAsked = -1;
        std::list<std::uint64_t>::iterator inLru;
        bool listed = false;
    };
    struct Result;

    void Start(std::uint64_t id, Entry& e, const std::shared_ptr<PictureAsset>& asset);
    void Finish(std::uint64_t id, const Result& r);
    void Drop(Entry& e);
    void Evict();
    void Sweep();

    BackgroundWork& work_;
    std::size_t budget_;
    int decodesAtOnce_;
    std::size_t held_ = 0;
    int running_ = 0;
    std::int64_t started_ = 0;
    std::int64_t frame_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::list<std::uint64_t> lru_;  // entries holding pixels, least recently shown first
    // The memory may go before work still running on a worker; completions check this first.
    std::shared_ptr<PictureMemory*> self_;
};

}  // namespace engine
