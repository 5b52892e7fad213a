/*
 * Measures and renders text through SDL_ttf, holding at most one open font per weight. The queries
 * all go through Font, which opens a weight's file on first use and resizes it when another size
 * is asked for, so a returned pointer keeps its size only until the next call for that weight.
 * Init must come first. A failed start, open or resize sets failed_, after which both weights give
 * null and the queries answer with zeros or false.
 */
#include "platform/desktop/ui/SdlFontRasteriser.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/EngineLog.h"

namespace platform {

SdlFontRasteriser::~SdlFontRasteriser() {
    // Fonts are closed before TTF_Quit, since they may not outlive the library; ttfOpen_ avoids
    // quitting one that never started.
    for (auto& f : fonts_)
        if (f.font) TTF_CloseFont(f.font);
    if (ttfOpen_) TTF_Quit();
}

bool SdlFontRasteriser::Init() {
    if (TTF_Init() != 0) {
        engine::EngineLog::LogError(std::string("SDL_ttf does not start: ") + TTF_GetError());
        failed_ = true;
        return false;
    }
    ttfOpen_ = true;
    // Opening one weight here shows a missing font at start; the regular file is opened only when
    // first used.
    return Font(32, true) != nullptr;
}

TTF_Font* SdlFontRasteriser::Font(int pixels, bool bold) {
    if (failed_ || pixels <= 0) return nullptr;
    OpenFont& f = fonts_[bold ? 1 : 0];
    if (!f.font) {
        std::string path =
            std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
        f.font = TTF_OpenFont(path.c_str(), pixels);
        if (!f.font) {
            engine::EngineLog::LogError("Font " + path + " does not open: " + TTF_GetError());
            failed_ = true;
            return nullptr;
        }
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.pixels = pixels;
    }
    // The same steps as an open at that size; the font's glyph cache starts again.
    if (f.pixels != pixels) {
        if (TTF_SetFontSize(f.font, pixels) != 0) {
            engine::EngineLog::LogError(std::string("The UI font cannot be set to ") +
                                        std::to_string(pixels) + " px: " + TTF_GetError());
            failed_ = true;
            return nullptr;
        }
        // Recorded only after the resize succeeded, so pixels matches the font's real size.
        f.pixels = pixels;
    }
    return f.font;
}

FontRasteriser::Metrics SdlFontRasteriser::FontMetrics(int pixels, bool bold) {
    TTF_Font* f = Font(pixels, bold);
    if (!f) return {};
    return {TTF_FontAscent(f), TTF_FontHeight(f), TTF_FontLineSkip(f)};
}

int SdlFontRasteriser::Measure(const std::string& text, int pixels, bool bold) {
    TTF_Font* f = Font(pixels, bold);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool SdlFontRasteriser::Render(const std::string& text, int pixels, bool bold,
                               std::vector<std::uint8_t>& alpha, int& width, int& height) {
    TTF_Font* f = Font(pixels, bold);
    if (!f) return false;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, so alpha is byte 3 of
    // each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    width = rgba->w;
    height = rgba->h;
    alpha.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y) {
        // Rows are pitch bytes apart, which can be more than width * 4.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch);
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace platform
