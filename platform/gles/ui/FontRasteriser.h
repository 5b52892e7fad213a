#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The UI font: measures and renders one line of text at a pixel size and weight. Both front ends
// draw with StbFontRasteriser, each from the font files it has; the text cache above it is the
// same everywhere.
class FontRasteriser {
  public:
    struct Metrics {
        int ascent = 0, height = 0, lineSkip = 0;
    };

    virtual ~FontRasteriser() = default;
    // False (and logged) when the font cannot be opened; texts are then skipped.
    virtual bool Init() = 0;
    // False when no font is open at that size.
    virtual bool Ready(int pixels, bool bold) = 0;
    virtual Metrics FontMetrics(int pixels, bool bold) = 0;
    // Pixel width of a line.
    virtual int Measure(const std::string& text, int pixels, bool bold) = 0;
    // The line's letters as an alpha mask (width x height, rows top to bottom), or false.
    virtual bool Render(const std::string& text, int pixels, bool bold,
                        std::vector<std::uint8_t>& alpha, int& width, int& height) = 0;
};

}  // namespace platform
