#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gles/ui/FontRasteriser.h"
#include "platform/gles/ui/UiAtlas.h"

namespace platform {

// Lines of text rendered once by the front end's font (white, so a vertex colour tints them) and
// kept in the UI atlas, keyed by string, pixel size and weight.
class TextCache {
  public:
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 400;

    struct Glyphs {  // a rendered line, cut to its inked box (empty for a line of spaces)
        UiAtlas::Region region;
        int width = 0, height = 0;
        // Where the picture's corner sits from the line's corner.
        int offsetX = 0, offsetY = 0;
    };
    using Metrics = FontRasteriser::Metrics;

    TextCache(UiAtlas& atlas, std::unique_ptr<FontRasteriser> font)
        : atlas_(atlas), font_(std::move(font)) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when the font cannot be opened; texts are then skipped.
    bool Init();
    // The rendered line, or null (empty text, no font, or no room even after a wipe).
    const Glyphs* Get(const std::string& text, int pixels, bool bold);
    // The dark rim all round and the soft drop under light text, made once from the line's
    // letters as one picture: a single quad instead of five copies of the letters, which on a
    // software renderer costs as much as the whole scene. Drawn in the shadow colour at full
    // strength it gives what the five copies gave.
    const Glyphs* Shadow(const std::string& text, int pixels, bool bold);
    static constexpr float kRimAlpha = 0.38f, kDropAlpha = 0.3f;
    static float RimOffset(int pixels) {
        return std::max(1.0f, static_cast<float>(pixels) * 0.035f);
    }
    static float DropOffset(int pixels) {
        return std::max(1.0f, static_cast<float>(pixels) * 0.07f);
    }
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
    bool Ready(int pixels, bool bold);
    const Glyphs* Store(const std::string& key, const std::vector<std::uint8_t>& alpha, int width,
                        int height, int offsetX, int offsetY);
    struct Entry {
        Glyphs glyphs;
        std::uint32_t generation = 0;
    };
    UiAtlas& atlas_;
    std::unique_ptr<FontRasteriser> font_;
    bool failed_ = false;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<int, Metrics> sizes_;  // by size * 2 + bold, once the font is ready
    static constexpr std::size_t kMaxWidths = 4096;
    std::unordered_map<std::string, int> widths_;  // keyed as entries_ are
};

}  // namespace platform
