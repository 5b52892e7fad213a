/*
 * Turns a line of text into a region of the shared atlas and remembers it, so a repeated line
 * costs a lookup instead of a render. Get takes an open font from Font, renders on a miss and
 * uploads the pixels. The atlas generation kept in each entry tells whether its region still holds
 * after a wipe. Init has to run first, because Font needs SDL_ttf started.
 */
#include "platform/desktop/ui/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/EngineLog.h"

namespace platform {

// Fonts are closed before TTF_Quit, which frees the library they depend on.
TextCache::~TextCache() {
    for (auto& [k, f] : fonts_)
        if (f.font) TTF_CloseFont(f.font);
    if (ttfOpen_) TTF_Quit();
}

bool TextCache::Init() {
    if (TTF_Init() != 0) {
        engine::EngineLog::LogError(std::string("SDL_ttf does not start: ") + TTF_GetError());
        failed_ = true;
        return false;
    }
    ttfOpen_ = true;
    // Opens bold at 32 as a probe; the regular file is first tried when a text asks for it.
    if (!Font(32, true)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Clamps, then rounds: 33 becomes 34, 65 becomes 64 and 66 becomes 68.
int TextCache::Quantise(int pixels) {
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    if (pixels <= 32) return pixels;
    if (pixels <= 64) return (pixels + 1) / 2 * 2;
    return (pixels + 2) / 4 * 4;
}

// The pointer stays owned by fonts_ and may be closed by a later call that evicts it, so use it
// before asking for another size. One failed open sets failed_, after which every call returns
// null.
TTF_Font* TextCache::Font(int pixels, bool bold) {
    if (failed_) return nullptr;
    pixels = Quantise(pixels);
    auto key = std::make_pair(pixels, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUsed = ++uses_;
        return it->second.font;
    }
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(
            fonts_.begin(), fonts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    std::string path = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixels);
    if (!f) {
        engine::EngineLog::LogError("Font " + path + " does not open: " + TTF_GetError());
        failed_ = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = {f, ++uses_};
    return f;
}

TextCache::Metrics TextCache::FontMetrics(int pixels, bool bold) {
    TTF_Font* f = Font(pixels, bold);
    if (!f) return {};
    return {TTF_FontAscent(f), TTF_FontHeight(f), TTF_FontLineSkip(f)};
}

int TextCache::Measure(const std::string& text, int pixels, bool bold) {
    TTF_Font* f = Font(pixels, bold);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

const TextCache::Glyphs* TextCache::Get(const std::string& text, int pixels, bool bold) {
    if (text.empty()) return nullptr;
    TTF_Font* f = Font(pixels, bold);
    if (!f) return nullptr;
    pixels = Quantise(pixels);
    // The quantised size goes in the key, so bold "Play" at 33 and 34 shares "34b|Play".
    std::string key = std::to_string(pixels) + (bold ? "b|" : "r|") + text;
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.generation == atlas_.generation())
        return &it->second.glyphs;

    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    Entry e;
    e.glyphs.width = rgba->w;
    e.glyphs.height = rgba->h;
    bool ok = atlas_.Allocate(rgba->w, rgba->h, e.glyphs.region);
    // One retry only: a line too big for an empty band still fails. The wipe destroys every entry,
    // so Glyphs pointers from earlier calls dangle.
    if (!ok) {
        // Full: start the text band again. What this frame still needs is rendered anew.
        if (onWipe) onWipe();
        atlas_.WipeDynamic();
        entries_.clear();
        ok = atlas_.Allocate(rgba->w, rgba->h, e.glyphs.region);
    }
    if (ok) {
        // Rows are copied one by one because the surface's pitch may exceed width * 4, while
        // Upload expects them packed.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * rgba->w * 4],
                        static_cast<const std::uint8_t*>(rgba->pixels) +
                            static_cast<std::size_t>(y) * rgba->pitch,
                        static_cast<std::size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        atlas_.Upload(e.glyphs.region, px.data());
    }
    SDL_FreeSurface(rgba);
    if (!ok) return nullptr;
    // Read after the possible wipe, so the entry carries the generation its region belongs to.
    e.generation = atlas_.generation();
    auto& slot = entries_[key];
    slot = e;
    return &slot.glyphs;
}

}  // namespace platform
