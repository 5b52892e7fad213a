/*
 * Turns UTF-8 text into a one-byte-per-pixel coverage bitmap with stb_truetype, from a regular and
 * a bold face. Init loads both faces and sets ok_, which Ready checks before anything is measured
 * or drawn. Decode splits the text into code points, and Measure and Render walk them with the
 * same kerning and advance sums. That agreement matters because Render takes its bitmap width from
 * Measure.
 */
#include "platform/web/StbFontRasteriser.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/EngineLog.h"

namespace platform {

struct StbFontRasteriser::Face {
    // The font info points into these bytes instead of copying them, so they must stay unchanged
    // for as long as info is used.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units

    bool Load(const char* path) {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that could not be opened also reads as empty, so this covers both cases.
        if (file.empty()) return false;
        const int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, file.data(), offset)) return false;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        return true;
    }
    // Pixels per em divided by the font's units per em: at 16 pixels and 2048 units the scale is
    // 1/128, so an advance of 1024 units is 8 pixels.
    float Scale(int pixels) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixels));
    }
};

StbFontRasteriser::StbFontRasteriser()
    : regular_(std::make_unique<Face>()), bold_(std::make_unique<Face>()) {}

// Defined here because unique_ptr can delete a Face only where the type is complete.
StbFontRasteriser::~StbFontRasteriser() = default;

bool StbFontRasteriser::Init() {
    for (auto [face, path] :
         {std::pair{regular_.get(), kRegularPath}, std::pair{bold_.get(), kBoldPath}})
        if (!face->Load(path)) {
            engine::EngineLog::LogError(std::string("Font ") + path + " does not open");
            return ok_ = false;
        }
    return ok_ = true;
}

// The weight does not matter, as Init succeeds only when both faces have loaded.
bool StbFontRasteriser::Ready(int pixels, bool) { return ok_ && pixels > 0; }

StbFontRasteriser::Face* StbFontRasteriser::FaceFor(bool bold) {
    return bold ? bold_.get() : regular_.get();
}

std::vector<std::uint32_t> StbFontRasteriser::Decode(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one. For C3 A9, C3 >> 5 is 6, so two bytes: the lead leaves 3, and (3 << 6) | 0x29 is
        // U+00E9.
        const int length = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
        std::uint32_t code = length == 1   ? c
                             : length == 2 ? (c & 0x1F)
                             : length == 3 ? (c & 0x0F)
                                           : (c & 0x07);
        // Checked before the loop so that a sequence cut off by the end of the text is not read
        // past it.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character after a broken lead survives: C3 41
            // gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

FontRasteriser::Metrics StbFontRasteriser::FontMetrics(int pixels, bool bold) {
    if (!Ready(pixels, bold)) return {};
    const Face& f = *FaceFor(bold);
    const float s = f.Scale(pixels);
    Metrics m;
    m.ascent = static_cast<int>(std::ceil(static_cast<float>(f.ascent) * s));
    // Descent is negative below the baseline, so floor rounds it outwards and the subtraction adds
    // it: 14.2 and -3.4 become 15 and -4, a height of 19.
    const int descent = static_cast<int>(std::floor(static_cast<float>(f.descent) * s));
    m.height = m.ascent - descent;
    m.lineSkip = m.height + static_cast<int>(std::lround(static_cast<float>(f.lineGap) * s));
    return m;
}

int StbFontRasteriser::Measure(const std::string& text, int pixels, bool bold) {
    if (!Ready(pixels, bold) || text.empty()) return 0;
    const Face& f = *FaceFor(bold);
    const float s = f.Scale(pixels);
    float x = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t code : Decode(text)) {
        int advance = 0, bearing = 0;
        const int cp = static_cast<int>(code);
        stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &bearing);
        if (previous)
            x += s * static_cast<float>(
                         stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(previous), cp));
        x += s * static_cast<float>(advance);
        previous = code;
    }
    // Rounded up once at the end, so fractions add up across letters: three advances of 7.4 give
    // 23, not 24.
    return static_cast<int>(std::ceil(x));
}

// Fills alpha row by row from the top, width bytes to a row. When it returns false the outputs are
// left as they were.
bool StbFontRasteriser::Render(const std::string& text, int pixels, bool bold,
                               std::vector<std::uint8_t>& alpha, int& width, int& height) {
    if (!Ready(pixels, bold) || text.empty()) return false;
    const Face& f = *FaceFor(bold);
    const float s = f.Scale(pixels);
    const Metrics m = FontMetrics(pixels, bold);
    width = std::max(1, Measure(text, pixels, bold));
    height = std::max(1, m.height);
    alpha.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<unsigned char> glyph;
    float x = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t code : Decode(text)) {
        const int cp = static_cast<int>(code);
        if (previous)
            x += s * static_cast<float>(
                         stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(previous), cp));
        // The bearing goes unused, because the glyph box's x0 already includes it.
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &bearing);
        // The fraction of the pen position goes into the glyph's rasterising and the whole part
        // into left: at 7.4 the glyph is drawn shifted by 0.4 and placed from pixel 7.
        const float shift = x - std::floor(x);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&f.info, cp, s, s, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box and draws nothing, but the pen still advances below.
        if (gw > 0 && gh > 0) {
            glyph.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
            stbtt_MakeCodepointBitmapSubpixel(&f.info, glyph.data(), gw, gh, gw, s, s, shift, 0,
                                              cp);
            const int left = static_cast<int>(std::floor(x)) + x0;
            // y0 counts down from the baseline and is negative above it: with an ascent of 15 and
            // y0 of -11, the glyph starts at row 4.
            const int top = m.ascent + y0;
            // Letters that touch share pixels: the darker coverage wins, as in one outline.
            for (int gy = 0; gy < gh; ++gy) {
                const int y = top + gy;
                if (y < 0 || y >= height) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    const int px = left + gx;
                    // A glyph's box can reach beyond its advance or left of the pen, so pixels
                    // outside the bitmap are dropped.
                    if (px < 0 || px >= width) continue;
                    auto& out =
                        alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(px)];
                    out = std::max<std::uint8_t>(
                        out, glyph[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gw) +
                                   static_cast<std::size_t>(gx)]);
                }
            }
        }
        x += s * static_cast<float>(advance);
        previous = code;
    }
    return true;
}

}  // namespace platform
