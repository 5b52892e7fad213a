#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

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

    struct Glyphs {  // a rendered line, cut to its inked box (empty for a line of spaces)
        UiAtlas::Region region;
        int width = 0, height = 0;
        // Where the picture's corner sits from the line's corner.
        int offsetX = 0, offsetY = 0;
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
    TTF_Font* Font(int pixels, bool bold);
    // Renders the line's letters as an alpha mask (width x height), or false.
    bool Render(const std::string& text, int pixels, bool bold, std::vector<std::uint8_t>& alpha,
                int& width, int& height);
    const Glyphs* Store(const std::string& key, const std::vector<std::uint8_t>& rgba, int width,
                        int height, int offsetX, int offsetY);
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
