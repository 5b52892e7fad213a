#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/desktop/ui/UiAtlas.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// Lines of text rendered once with SDL_ttf (white, so a vertex colour tints them) and kept in
// the UI atlas, keyed by string, pixel size and weight.
class TextCache {
  public:
    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 400;
    static constexpr std::size_t kMaxFonts = 24;  // open sizes; each holds the font file

    struct Glyphs {  // a rendered line
        UiAtlas::Region region;
        int width = 0, height = 0;
    };
    struct Metrics {
        int ascent = 0, height = 0, lineSkip = 0;
    };

    explicit TextCache(UiAtlas& atlas) : atlas_(atlas) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when SDL_ttf or the font cannot be opened; texts are then skipped.
    bool Init();
    // The rendered line, or null (empty text, no font, or no room even after a wipe).
    const Glyphs* Get(const std::string& text, int pixels, bool bold);
    // The size texts are rendered at: exact when small, in coarser steps when large, so text
    // that scales with the camera does not open a font per pixel size.
    static int Quantise(int pixels);
    // Pixel width of a line without rendering it.
    int Measure(const std::string& text, int pixels, bool bold);
    Metrics FontMetrics(int pixels, bool bold);
    std::size_t size() const { return entries_.size(); }
    // Runs before the atlas text band is wiped, so quads queued from it can still be drawn.
    std::function<void()> onWipe;

  private:
    TTF_Font* Font(int pixels, bool bold);
    struct Entry {
        Glyphs glyphs;
        std::uint32_t generation = 0;
    };
    UiAtlas& atlas_;
    bool ttfOpen_ = false;
    bool failed_ = false;
    struct OpenFont {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::map<std::pair<int, bool>, OpenFont> fonts_;
    std::uint64_t uses_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace platform
