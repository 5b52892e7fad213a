#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/ui/FontRasteriser.h"

namespace platform {

// The page's UI font: the game's DejaVu Sans, packed into the page, drawn with stb_truetype.
// Sizes are pixels per em, as SDL_ttf's point sizes are on the desktop.
class StbFontRasteriser : public FontRasteriser {
  public:
    static constexpr const char* kRegularPath = "/fonts/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/fonts/DejaVuSans-Bold.ttf";

    StbFontRasteriser();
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
    Face* FaceFor(bool bold);
    std::unique_ptr<Face> regular_, bold_;
    bool ok_ = false;
};

}  // namespace platform
