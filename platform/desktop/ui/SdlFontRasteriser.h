#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/ui/FontRasteriser.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// The desktop's UI font: DejaVu Sans through SDL_ttf, one open font per weight, set to the size
// each call asks for. A font opened per size held its own copy of the font's tables, about a
// quarter of a megabyte each, twenty sizes at once in a play.
class SdlFontRasteriser : public FontRasteriser {
  public:
    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

    SdlFontRasteriser() = default;
    ~SdlFontRasteriser() override;
    SdlFontRasteriser(const SdlFontRasteriser&) = delete;
    SdlFontRasteriser& operator=(const SdlFontRasteriser&) = delete;

    bool Init() override;
    bool Ready(int pixels, bool bold) override { return Font(pixels, bold) != nullptr; }
    Metrics FontMetrics(int pixels, bool bold) override;
    int Measure(const std::string& text, int pixels, bool bold) override;
    bool Render(const std::string& text, int pixels, bool bold, std::vector<std::uint8_t>& alpha,
                int& width, int& height) override;

  private:
    TTF_Font* Font(int pixels, bool bold);

    bool ttfOpen_ = false;
    bool failed_ = false;
    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixels = 0;  // the size it is set to
    };
    OpenFont fonts_[2];  // regular, bold
};

}  // namespace platform
