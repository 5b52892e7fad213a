#include "platform/gles/ui/TextCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

bool TextCache::Init() {
    failed_ = !font_ || !font_->Init();
    return !failed_;
}

int TextCache::Quantise(int pixels) {
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    if (pixels <= 32) return pixels;
    if (pixels <= 64) return (pixels + 1) / 2 * 2;
    return (pixels + 2) / 4 * 4;
}

// A size's metrics are read once, when it is first asked for, and measured widths are kept:
// layouts ask for them several times a frame.
bool TextCache::Ready(int pixels, bool bold) {
    if (failed_) return false;
    pixels = Quantise(pixels);
    const int key = pixels * 2 + (bold ? 1 : 0);
    if (sizes_.count(key)) return true;
    if (!font_->Ready(pixels, bold)) {
        failed_ = true;
        return false;
    }
    sizes_[key] = font_->FontMetrics(pixels, bold);
    return true;
}

TextCache::Metrics TextCache::FontMetrics(int pixels, bool bold) {
    if (!Ready(pixels, bold)) return {};
    return sizes_[Quantise(pixels) * 2 + (bold ? 1 : 0)];
}

int TextCache::Measure(const std::string& text, int pixels, bool bold) {
    if (text.empty() || !Ready(pixels, bold)) return 0;
    pixels = Quantise(pixels);
    std::string key = std::to_string(pixels) + (bold ? "b|" : "r|") + text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    if (widths_.size() >= kMaxWidths) widths_.clear();  // texts that change every frame
    const int width = font_->Measure(text, pixels, bold);
    widths_.emplace(std::move(key), width);
    return width;
}

const TextCache::Glyphs* TextCache::Store(const std::string& key,
                                          const std::vector<std::uint8_t>& alpha, int width,
                                          int height, int offsetX, int offsetY) {
    // Only the inked box is kept: a line's picture is mostly empty room above and below the
    // letters, and every pixel of a quad costs the same on a software renderer, inked or not.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (alpha[static_cast<std::size_t>(y * width + x)] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Entry e;
    e.generation = atlas_.generation();
    if (x1 < x0) {  // nothing inked (spaces): an empty picture that draws nothing
        auto& slot = entries_[key];
        slot = e;
        return &slot.glyphs;
    }
    e.glyphs.width = x1 - x0 + 1;
    e.glyphs.height = y1 - y0 + 1;
    e.glyphs.offsetX = offsetX + x0;
    e.glyphs.offsetY = offsetY + y0;
    std::vector<std::uint8_t> inked(static_cast<std::size_t>(e.glyphs.width) *
                                    static_cast<std::size_t>(e.glyphs.height));
    const auto row = static_cast<std::size_t>(e.glyphs.width);
    for (int y = 0; y < e.glyphs.height; ++y)
        std::copy_n(&alpha[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x0)],
                    row, &inked[static_cast<std::size_t>(y) * row]);
    bool ok = atlas_.Allocate(e.glyphs.width, e.glyphs.height, e.glyphs.region);
    // Full: a band wiped only a moment ago holds one screen's text, so the texture grows; else the
    // band starts again.
    if (!ok && atlas_.thrashing() && atlas_.Grow())
        ok = atlas_.Allocate(e.glyphs.width, e.glyphs.height, e.glyphs.region);
    if (!ok) {
        // Full: start the text band again. What this frame still needs is rendered anew.
        if (onWipe) onWipe();
        atlas_.Wipe();
        entries_.clear();
        ok = atlas_.Allocate(e.glyphs.width, e.glyphs.height, e.glyphs.region);
    }
    while (!ok && atlas_.Grow())  // taller than the whole band is yet
        ok = atlas_.Allocate(e.glyphs.width, e.glyphs.height, e.glyphs.region);
    if (!ok) return nullptr;
    atlas_.Upload(e.glyphs.region, inked.data());
    e.generation = atlas_.generation();
    auto& slot = entries_[key];
    slot = e;
    return &slot.glyphs;
}

const TextCache::Glyphs* TextCache::Get(const std::string& text, int pixels, bool bold) {
    if (text.empty() || !Ready(pixels, bold)) return nullptr;
    pixels = Quantise(pixels);
    std::string key = std::to_string(pixels) + (bold ? "b|" : "r|") + text;
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.generation == atlas_.generation())
        return &it->second.glyphs;
    std::vector<std::uint8_t> alpha;
    int w = 0, h = 0;
    if (!font_->Render(text, pixels, bold, alpha, w, h)) return nullptr;
    // White letters: the font's coverage is all the atlas keeps.
    return Store(key, alpha, w, h, 0, 0);
}

const TextCache::Glyphs* TextCache::Shadow(const std::string& text, int pixels, bool bold) {
    if (text.empty() || !Ready(pixels, bold)) return nullptr;
    pixels = Quantise(pixels);
    std::string key = std::to_string(pixels) + (bold ? "B|" : "R|") + text;
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.generation == atlas_.generation())
        return &it->second.glyphs;
    std::vector<std::uint8_t> mask;
    int w = 0, h = 0;
    if (!font_->Render(text, pixels, bold, mask, w, h)) return nullptr;
    const float rim = RimOffset(pixels), drop = DropOffset(pixels);
    const int pad = static_cast<int>(std::ceil(rim));
    const int below = std::max(pad, static_cast<int>(std::ceil(drop)));
    const int sw = w + 2 * pad, sh = h + pad + below;
    // The letters' coverage at a point between pixel centres, as the GPU's linear filter reads it.
    auto at = [&](float x, float y) {
        float fx = std::floor(x), fy = std::floor(y);
        float tx = x - fx, ty = y - fy;
        auto px = [&](int ix, int iy) {
            if (ix < 0 || iy < 0 || ix >= w || iy >= h) return 0.0f;
            return mask[static_cast<std::size_t>(iy * w + ix)] / 255.0f;
        };
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        float top = px(ix, iy) + (px(ix + 1, iy) - px(ix, iy)) * tx;
        float bottom = px(ix, iy + 1) + (px(ix + 1, iy + 1) - px(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    };
    struct Layer {
        float dx, dy, alpha;
    };
    const Layer layers[] = {{-rim, -rim, kRimAlpha},
                            {rim, -rim, kRimAlpha},
                            {-rim, rim, kRimAlpha},
                            {rim, rim, kRimAlpha},
                            {0, drop, kDropAlpha}};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // Copies of one colour laid over each other let through the product of what each
            // lets through.
            float through = 1.0f;
            for (const Layer& l : layers)
                through *= 1.0f - l.alpha * at(static_cast<float>(x - pad) - l.dx,
                                               static_cast<float>(y - pad) - l.dy);
            px[static_cast<std::size_t>(y * sw + x)] =
                static_cast<std::uint8_t>(std::lround((1.0f - through) * 255.0f));
        }
    return Store(key, px, sw, sh, -pad, -pad);
}

}  // namespace platform
