#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gles/ui/FontRasteriser.h"

namespace platform {

// The UI font of both front ends: DejaVu Sans in its two weights, drawn with stb_truetype from
// the font files its user names. Sizes are pixels per em. On the desktop each file is mapped
// read-only, so only the pages of the tables and letters in use become resident; the page's
// files already live in memory and are read into it once.
class StbFontRasteriser : public FontRasteriser {
  public:
    StbFontRasteriser(std::string regularPath, std::string boldPath);
    ~StbFontRasteriser() override;
    StbFontRasteriser(const StbFontRasteriser&) = delete;
    StbFontRasteriser& operator=(const StbFontRasteriser&) = delete;

    bool Init() override;
    bool Ready(int pixels, bool bold) override;
    Metrics FontMetrics(int pixels, bool bold) override;
    int Measure(const std::string& text, int pixels, bool bold) override;
    bool Render(const std::string& text, int pixels, bool bold, std::vector<std::uint8_t>& alpha,
                int& width, int& height) override;

    // The code points of UTF-8 text; a broken sequence reads as U+FFFD.
    static std::vector<std::uint32_t> Decode(const std::string& text);

  private:
    struct Face;
    struct Pen;
    struct Line;
    Face& FaceFor(bool bold) { return bold ? *bold_ : *regular_; }
    // Where each letter of the line stands, and how far the line reaches.
    Line Lay(const Face& face, const std::string& text, int pixels) const;
    // A letter's coverage, drawn once: lines share most of their letters.
    const std::vector<std::uint8_t>& Glyph(const Face& face, const Pen& pen, int pixels, bool bold);

    std::string paths_[2];
    std::unique_ptr<Face> regular_, bold_;
    bool ok_ = false;
    static constexpr std::size_t kGlyphBudget = 256u << 10;  // bytes of coverage kept
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> glyphs_;
    std::size_t glyphBytes_ = 0;
};

}  // namespace platform
