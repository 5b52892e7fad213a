// The UI font keeps one open font per weight and moves it between sizes: what it measures and
// renders at each size must be what a font opened at that size gives, whatever came before.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/ui/SdlFontRasteriser.h"

namespace desktop_tests {
namespace {

struct Drawn {
    int ascent = 0, height = 0, lineSkip = 0, measured = 0, width = 0, height_px = 0;
    std::vector<std::uint8_t> alpha;
    bool operator==(const Drawn&) const = default;
};

// A font opened at the size alone, the way the rasteriser opened one per size before.
Drawn FreshlyOpened(const std::string& text, int pixels, bool bold) {
    std::string path = std::string(platform::SdlFontRasteriser::kFontDir) +
                       (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixels);
    EXPECT_NE(f, nullptr) << TTF_GetError();
    Drawn d;
    if (!f) return d;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    d.ascent = TTF_FontAscent(f);
    d.height = TTF_FontHeight(f);
    d.lineSkip = TTF_FontLineSkip(f);
    int h = 0;
    TTF_SizeUTF8(f, text.c_str(), &d.measured, &h);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
        d.width = rgba->w;
        d.height_px = rgba->h;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                d.alpha.push_back(static_cast<const std::uint8_t*>(
                    rgba->pixels)[static_cast<std::size_t>(y) * rgba->pitch + x * 4 + 3]);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    TTF_CloseFont(f);
    return d;
}

TEST(SdlFontRasteriserTest, EverySizeDrawsAsAFontOpenedAtThatSize) {
    platform::SdlFontRasteriser font;
    ASSERT_TRUE(font.Init());
    struct Case {
        std::string text;
        int pixels;
        bool bold;
    };
    // Sizes up and down, back to ones used before, both weights interleaved, the same text at
    // several sizes (the glyph cache of the previous size must not leak into the next).
    const Case cases[] = {{"PLAY 25 TIMES TO UNLOCK 0/25", 32, true},
                          {"Skypaw Bounce", 14, false},
                          {"Skypaw Bounce", 96, false},
                          {"Skypaw Bounce", 14, false},
                          {"NEW BEST! 1234", 48, true},
                          {"\xC3\x89t\xC3\xA9 \xE2\x86\x92", 21, false},
                          {"PLAY 25 TIMES TO UNLOCK 0/25", 31, true},
                          {"g y j", 8, true},
                          {"NEW BEST! 1234", 48, true}};
    for (const Case& c : cases) {
        Drawn got;
        auto m = font.FontMetrics(c.pixels, c.bold);
        got.ascent = m.ascent;
        got.height = m.height;
        got.lineSkip = m.lineSkip;
        got.measured = font.Measure(c.text, c.pixels, c.bold);
        ASSERT_TRUE(font.Render(c.text, c.pixels, c.bold, got.alpha, got.width, got.height_px));
        Drawn want = FreshlyOpened(c.text, c.pixels, c.bold);
        EXPECT_GT(want.width, 0);
        EXPECT_TRUE(got == want) << c.text << " at " << c.pixels << (c.bold ? " bold" : "") << ": "
                                 << got.width << "x" << got.height_px << " measured "
                                 << got.measured << ", fresh " << want.width << "x"
                                 << want.height_px << " measured " << want.measured;
    }
}

}  // namespace
}  // namespace desktop_tests
