#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/ui/FontRasteriser.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// The desktop's UI font: DejaVu Sans through SDL_ttf, one open font per size in use.
class SdlFontRasteriser : public FontRasteriser {
  public:
    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
    static constexpr std::size_t kMaxFonts = 24;  // open sizes; each holds the font file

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
        std::uint64_t lastUsed = 0;
    };
    std::map<std::pair<int, bool>, OpenFont> fonts_;
    std::uint64_t uses_ = 0;
};

}  // namespace platform
