/*
 * Opens a regular and a bold font file and turns single lines of UTF-8 text into alpha masks. Init
 * loads both faces, and until it succeeds Ready makes the other calls return empty results.
 * Measure and Render both lay the line out with Lay, so the measured width is the width of the
 * mask, except that a mask is at least one pixel wide. Render then merges the letters' masks,
 * which Glyph keeps in one cache for all sizes and both weights.
 */
#include "platform/gles/ui/StbFontRasteriser.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/EngineLog.h"

namespace platform {

namespace {

// A font file is a few hundred kilobytes; anything far larger is not the one asked for.
constexpr std::size_t kMaxFontBytes = 32u << 20;

// Font files store numbers high byte first, so 00 01 00 00 reads as 65536. Each byte is widened
// before its shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// stb_truetype reads tables wherever the file's directory says they are, without checking: a
// truncated or broken file must be refused before it does.
bool TablesInside(const unsigned char* data, std::size_t size) {
    // The directory is a 12-byte header, with the table count in bytes 4 and 5, followed by
    // 16-byte records. Ten tables therefore need at least 172 bytes before any record may be read.
    if (size < 12) return false;
    const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
    if (tables == 0 || 12 + tables * 16 > size) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = data + 12 + i * 16;
        // The sum is taken in 64 bits: in 32 bits, an offset of 0xFFFFFFFF plus a length of 2
        // would wrap to 1 and pass.
        const std::uint64_t offset = BigEndian32(record + 8), length = BigEndian32(record + 12);
        if (offset + length > size) return false;
    }
    return true;
}

}  // namespace

// Owns a font file's bytes together with the stb_truetype state that points into them, so both
// have to live equally long. Copying is barred because two copies would unmap the same pages.
struct StbFontRasteriser::Face {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
#ifdef __EMSCRIPTEN__
    std::vector<unsigned char> bytes;
#else
    void* mapping = nullptr;
#endif
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0, unitsPerEm = 0;  // font units

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
#ifndef __EMSCRIPTEN__
        if (mapping) munmap(mapping, size);
#endif
    }

    // Empty when the font is open, else why not.
    std::string Load(const std::string& path) {
        if (std::string why = Read(path); !why.empty()) return why;
        if (!TablesInside(data, size)) return "not a whole font file";
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return "not a TrueType font";
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        // The units per em stand at byte 18 of the head table, whose position is known once
        // stbtt_InitFont has run.
        unitsPerEm = (data[info.head + 18] << 8) | data[info.head + 19];
        // Ceil divides by unitsPerEm, so zero must not get through. Descent is normally negative,
        // so ascent 900 and descent -200 make a height of 1100.
        if (ascent - descent <= 0 || unitsPerEm < 16) return "no usable size";
        return {};
    }
    int Ceil(int units, int pixels) const;
    float Scale(int pixels) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixels));
    }

  private:
#ifdef __EMSCRIPTEN__
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "no such file";
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An oversized file is emptied here so that it ends in the same error as an empty one.
        if (bytes.size() > kMaxFontBytes) bytes.clear();
        data = bytes.data();
        size = bytes.size();
        return size ? "" : "empty or too large";
    }
#else
    // Mapped, not read: the text uses a few tables and a few dozen letters of the file.
    std::string Read(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        struct stat st {};
        std::string why;
        if (fstat(fd, &st) != 0) {
            why = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode) || st.st_size <= 0 ||
                   static_cast<std::uint64_t>(st.st_size) > kMaxFontBytes) {
            why = "empty, too large or not a file";
        } else {
            void* m =
                mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (m == MAP_FAILED) {
                why = std::strerror(errno);
            } else {
                mapping = m;
                data = static_cast<const unsigned char*>(m);
                size = static_cast<std::size_t>(st.st_size);
            }
        }
        // A mapping outlives its descriptor, so the file is closed on success and failure alike.
        // The error text was copied before this, since close may change errno.
        close(fd);
        return why;
    }
#endif
};

struct StbFontRasteriser::Pen {
    int glyph = 0;
    int x = 0;                           // where the letter's origin stands
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its inked box from there, y down from the baseline
};

// Both ends start at 0 and are only pushed outward, so left is at most 0 and right at least 0.
struct StbFontRasteriser::Line {
    std::vector<Pen> pens;
    int left = 0, right = 0;  // the line's extent: its advance and every letter's ink
};

// Opens no file: the two blank faces merely keep the pointers set until Init replaces them.
StbFontRasteriser::StbFontRasteriser(std::string regularPath, std::string boldPath)
    : paths_{std::move(regularPath), std::move(boldPath)},
      regular_(std::make_unique<Face>()),
      bold_(std::make_unique<Face>()) {}

// Defined here because destroying the faces needs the complete Face type.
StbFontRasteriser::~StbFontRasteriser() = default;

bool StbFontRasteriser::Init() {
    // Cleared first, so a failed Init leaves Ready false even if the regular face has already been
    // replaced.
    ok_ = false;
    for (bool bold : {false, true}) {
        const std::string& path = paths_[bold ? 1 : 0];
        auto face = std::make_unique<Face>();
        if (std::string why = face->Load(path); !why.empty()) {
            engine::EngineLog::LogError("Font " + path + " does not open: " + why);
            return false;
        }
        (bold ? bold_ : regular_) = std::move(face);
    }
    return ok_ = true;
}

// The weight does not matter, because Init succeeds only with both faces open.
bool StbFontRasteriser::Ready(int pixels, bool) { return ok_ && pixels > 0; }

std::vector<std::uint32_t> StbFontRasteriser::Decode(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
        // The lead byte gives its low bits and each following byte adds six. For C3 A9 the code
        // starts as 3 and becomes 3 * 64 + 0x29 = 0xE9, an é.
        std::uint32_t code = length == 1   ? c
                             : length == 2 ? (c & 0x1F)
                             : length == 3 ? (c & 0x0F)
                                           : (c & 0x07);
        // A sequence cut short by the end of the text fails here, before a byte past it is read.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!ok) {
            // A bad sequence gives one replacement character and skips a single byte, so decoding
            // picks up again at the next valid lead byte.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Sizes are rounded as the desktop's earlier font library rounded them, so texts take the room
// they took before: each length to 1/64 pixel, then up to a whole pixel.
int StbFontRasteriser::Face::Ceil(int units, int pixels) const {
    // Rounding to 1/64 first keeps a tiny excess from costing a whole pixel. With 2048 units per
    // em, 2049 units at 13 pixels are 13.006, which rounds to 832/64 and stays 13 instead of
    // becoming 14.
    const double v = static_cast<double>(units) * pixels / unitsPerEm;
    return static_cast<int>(std::ceil(std::round(v * 64.0) / 64.0));
}

FontRasteriser::Metrics StbFontRasteriser::FontMetrics(int pixels, bool bold) {
    if (!Ready(pixels, bold)) return {};
    const Face& f = FaceFor(bold);
    // Each sum is rounded up once as a whole, since rounding its parts separately could add a
    // pixel. Render uses the same ascent and height for its mask.
    return {f.Ceil(f.ascent, pixels), f.Ceil(f.ascent - f.descent, pixels),
            f.Ceil(f.ascent - f.descent + f.lineGap, pixels)};
}

// Without kerning, each letter at the whole pixel its pen reached, the pen moving by advances
// rounded to 1/64 pixel: the desktop's texts were laid out so, and boxes sized to them must still
// hold them.
StbFontRasteriser::Line StbFontRasteriser::Lay(const Face& f, const std::string& text,
                                               int pixels) const {
    Line line;
    const float s = f.Scale(pixels);
    // The fraction is carried from letter to letter. Advances of 6.4 pixels become 410/64, so pens
    // stand at 0, 6, 12 and 19, where whole-pixel advances of 6 would have reached 18.
    long x = 0;  // 1/64 pixel
    for (std::uint32_t code : Decode(text)) {
        Pen pen;
        pen.glyph = stbtt_FindGlyphIndex(&f.info, static_cast<int>(code));
        pen.x = static_cast<int>(x >> 6);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, pen.glyph, &advance, &bearing);
        stbtt_GetGlyphBitmapBox(&f.info, pen.glyph, s, s, &pen.x0, &pen.y0, &pen.x1, &pen.y1);
        // A space has an empty box and adds no ink to the extent, but its advance below still
        // widens the line, even at the end of the text.
        if (pen.x1 > pen.x0 && pen.y1 > pen.y0) {
            line.left = std::min(line.left, pen.x + pen.x0);
            line.right = std::max(line.right, pen.x + pen.x1);
        }
        x += std::lround(static_cast<double>(advance) * s * 64.0);
        line.right = std::max(line.right, static_cast<int>(x >> 6));
        line.pens.push_back(pen);
    }
    return line;
}

int StbFontRasteriser::Measure(const std::string& text, int pixels, bool bold) {
    if (!Ready(pixels, bold) || text.empty()) return 0;
    const Line line = Lay(FaceFor(bold), text, pixels);
    return line.right - line.left;
}

const std::vector<std::uint8_t>& StbFontRasteriser::Glyph(const Face& f, const Pen& pen, int pixels,
                                                          bool bold) {
    // The glyph number fills the low 32 bits, the weight is bit 32 and the size starts at bit 33,
    // so no two combinations share a key.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixels) << 33) |
                              (static_cast<std::uint64_t>(bold) << 32) |
                              static_cast<std::uint32_t>(pen.glyph);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    const int gw = pen.x1 - pen.x0, gh = pen.y1 - pen.y0;
    const std::size_t bytes = static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh);
    // The whole cache goes at once when the budget would be passed, which ends the life of
    // references returned earlier. Render is done with one letter's mask before it asks for the
    // next.
    if (glyphBytes_ + bytes > kGlyphBudget) {
        glyphs_.clear();
        glyphBytes_ = 0;
    }
    std::vector<std::uint8_t>& glyph = glyphs_[key];
    glyph.assign(bytes, 0);
    const float s = f.Scale(pixels);
    // The scale is the one Lay used for the box, so the letter fills its gw by gh mask exactly,
    // with rows packed without gaps.
    stbtt_MakeGlyphBitmap(&f.info, glyph.data(), gw, gh, gw, s, s, pen.glyph);
    glyphBytes_ += bytes;
    return glyph;
}

bool StbFontRasteriser::Render(const std::string& text, int pixels, bool bold,
                               std::vector<std::uint8_t>& alpha, int& width, int& height) {
    if (!Ready(pixels, bold) || text.empty()) return false;
    const Face& f = FaceFor(bold);
    const int ascent = f.Ceil(f.ascent, pixels);
    const Line line = Lay(f, text, pixels);
    width = std::max(1, line.right - line.left);
    height = std::max(1, f.Ceil(f.ascent - f.descent, pixels));
    // Starts fully transparent, because the letters are merged in by maximum and old contents
    // would show through.
    alpha.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (const Pen& pen : line.pens) {
        const int gw = pen.x1 - pen.x0, gh = pen.y1 - pen.y0;
        if (gw <= 0 || gh <= 0) continue;
        const std::vector<std::uint8_t>& glyph = Glyph(f, pen, pixels, bold);
        // A letter reaching left of the line's start (a j's tail) moves the whole line right.
        const int left = pen.x + pen.x0 - line.left;
        // The baseline lies ascent rows down and y0 is negative above it: with ascent 15 and y0
        // -11 the letter starts at row 4.
        const int top = ascent + pen.y0;
        // Letters that touch share pixels: the darker coverage wins, as in one outline.
        for (int gy = std::max(0, -top); gy < gh && top + gy < height; ++gy) {
            const std::size_t row =
                static_cast<std::size_t>(top + gy) * static_cast<std::size_t>(width);
            const std::size_t from = static_cast<std::size_t>(gy) * static_cast<std::size_t>(gw);
            for (int gx = std::max(0, -left); gx < gw && left + gx < width; ++gx) {
                auto& out = alpha[row + static_cast<std::size_t>(left + gx)];
                out = std::max<std::uint8_t>(out, glyph[from + static_cast<std::size_t>(gx)]);
            }
        }
    }
    return true;
}

}  // namespace platform
