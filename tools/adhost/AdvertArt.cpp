/*
 * Paints adverts for games into RGB pixel buffers in memory, as a wide banner or a square tile.
 * Both start from a blank canvas and paint from back to front: gradient, highlight, icon, words,
 * button. The order matters because each step mixes its colour into what is already there. Shapes
 * and letters all end in Painter's Blend, which clips them to the canvas. Without the font the
 * pictures still come out, but with no words.
 */
#include "tools/adhost/AdvertArt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace adhost {

namespace {
// Channels run from 0 to 255 and stay fractional, so mixing colours loses nothing until Blend
// stores a byte.
struct Rgb {
    double r, g, b;
};
// Red is in the high byte of the low 24 bits: 0xFF8000 gives 255, 128, 0. Bits above those are
// ignored.
Rgb Of(std::uint32_t c) {
    return {static_cast<double>((c >> 16) & 0xff), static_cast<double>((c >> 8) & 0xff),
            static_cast<double>(c & 0xff)};
}
// t of 0 gives a and 1 gives b; a channel going from 200 to 100 at 0.15 is 185. t is not clamped.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
const Rgb kWhite{255, 255, 255};
const Rgb kInk{34, 30, 60};

// The font, read once; empty when the system has none.
const std::vector<unsigned char>& FontBytes() {
    // The static is filled on the first call and kept for the whole run, so a font that could not
    // be opened then is not tried again. Text also relies on these bytes staying in place.
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream in(AdvertArt::kFont, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Holds a reference to the canvas, which must therefore outlive the painter.
class Painter {
  public:
    explicit Painter(AdvertArt::Canvas& c) : c_(c) {}

    void Blend(int x, int y, Rgb col, double a) {
        // Clipping here lets callers draw past the edges, as the highlight circles do.
        if (x < 0 || y < 0 || x >= c_.width || y >= c_.height || a <= 0) return;
        a = std::min(a, 1.0);
        // Rows follow each other with three bytes a pixel: at width 100, the pixel at x 5, y 2
        // starts at (200 + 5) * 3 = 615.
        auto* p = &c_.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c_.width) +
                           static_cast<std::size_t>(x)) *
                          3];
        const double v[3] = {col.r, col.g, col.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(p[i] * (1 - a) + v[i] * a, 0.0, 255.0));
    }
    void Gradient(Rgb from, Rgb to) {
        for (int y = 0; y < c_.height; ++y)
            for (int x = 0; x < c_.width; ++x) {
                // The mean of the two fractions runs the blend from the top left corner to the
                // bottom right; on a 100 by 100 canvas the last pixel gets 0.99.
                double t =
                    (static_cast<double>(x) / c_.width + static_cast<double>(y) / c_.height) / 2;
                Blend(x, y, Mix(from, to, t), 1);
            }
    }
    // Any shape given by a coverage test, with 4x4 samples per pixel for smooth edges.
    template <typename Inside>
    void Fill(double x0, double y0, double x1, double y1, Rgb col, double alpha, Inside inside) {
        // The box is rounded outwards so that partly covered edge pixels are sampled; pixels with
        // no hits get an alpha of 0, which Blend skips.
        for (int y = static_cast<int>(std::floor(y0)); y <= static_cast<int>(std::ceil(y1)); ++y)
            for (int x = static_cast<int>(std::floor(x0)); x <= static_cast<int>(std::ceil(x1));
                 ++x) {
                int hits = 0;
                // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way. With 8 of 16 inside
                // and an alpha of 0.25, the pixel is blended at 0.125.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
                Blend(x, y, col, alpha * hits / 16.0);
            }
    }
    void RoundRect(double x, double y, double w, double h, double r, Rgb col, double alpha = 1) {
        Fill(x, y, x + w, y + h, col, alpha, [=](double px, double py) {
            // dx and dy tell how far the point lies outside the rectangle inset by r, so both are
            // above 0 only in the corners. With a corner at 0, 0 and r 3, the point 1, 1 gives 4 +
            // 4 = 8, within 9, while 0.5, 0.5 gives 12.5 and is cut off.
            double dx = std::max({x + r - px, 0.0, px - (x + w - r)});
            double dy = std::max({y + r - py, 0.0, py - (y + h - r)});
            return px >= x && px <= x + w && py >= y && py <= y + h && dx * dx + dy * dy <= r * r;
        });
    }
    void Circle(double cx, double cy, double r, Rgb col, double alpha = 1) {
        Fill(cx - r, cy - r, cx + r, cy + r, col, alpha, [=](double px, double py) {
            return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        });
    }
    void Polygon(const std::vector<std::pair<double, double>>& pts, Rgb col) {
        // The bounds start inside out so that the first point sets them all; with no points they
        // stay so and Fill has nothing to loop over.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (auto [px, py] : pts) {
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px),
            y1 = std::max(y1, py);
        }
        Fill(x0, y0, x1, y1, col, 1, [&](double px, double py) {
            bool in = false;
            // j trails i and starts at the last point, which adds the closing edge.
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                auto [xi, yi] = pts[i];
                auto [xj, yj] = pts[j];
                // Each edge crossed to the right of the point flips in, so an odd count means
                // inside. The first test also rules out level edges, which keeps the division from
                // having a zero divisor.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        });
    }

    // Text of the given pixel height, shrunk until it fits maxWidth; returns the width drawn.
    double Text(const std::string& text, double x, double y, double size, double maxWidth, Rgb col,
                bool centred = false) {
        const auto& font = FontBytes();
        stbtt_fontinfo info;
        if (font.empty() || !stbtt_InitFont(&info, font.data(), 0)) return 0;
        float scale = 0;
        double width = 0;
        // Each round takes 8% off, until the text fits or the size is below 8: 10 goes to 9.2,
        // 8.46 and 7.79, and stops there even if the text is still too wide.
        for (;; size *= 0.92) {
            scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
            width = Measure(info, text, scale);
            if (width <= maxWidth || size < 8) break;
        }
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        double pen = centred ? x - width / 2 : x;
        // y is the top of the line, while the glyph offsets count from the baseline, so the scaled
        // ascent is added.
        const double baseline = y + static_cast<double>(ascent) * scale;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The cast keeps bytes above 127 from becoming negative code points.
            const int ch = static_cast<unsigned char>(text[i]);
            int w = 0, h = 0, ox = 0, oy = 0;
            // A space has no bitmap: its width and height are 0, so nothing is blended and only
            // the pen moves on.
            unsigned char* bitmap =
                stbtt_GetCodepointBitmap(&info, scale, scale, ch, &w, &h, &ox, &oy);
            for (int by = 0; by < h; ++by)
                for (int bx = 0; bx < w; ++bx)
                    Blend(static_cast<int>(pen) + ox + bx, static_cast<int>(baseline) + oy + by,
                          col, bitmap[by * w + bx] / 255.0);
            stbtt_FreeBitmap(bitmap, nullptr);
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, ch, &advance, &lsb);
            pen += static_cast<double>(advance) * scale;
            if (i + 1 < text.size())
                pen += static_cast<double>(scale) *
                       stbtt_GetCodepointKernAdvance(&info, ch,
                                                     static_cast<unsigned char>(text[i + 1]));
        }
        return width;
    }

  private:
    // Adds up the advances without kerning, which Text applies as it draws, so the width is an
    // estimate.
    static double Measure(const stbtt_fontinfo& info, const std::string& text, float scale) {
        double w = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, static_cast<unsigned char>(text[i]), &advance, &lsb);
            w += static_cast<double>(advance) * scale;
        }
        return w;
    }

    AdvertArt::Canvas& c_;
};

// The game's icon: a white emblem on a rounded card of its second colour.
void Icon(Painter& p, const PublisherGames::Game& g, double x, double y, double s) {
    // Drawn before the card, which then covers all but the offset edge.
    p.RoundRect(x + s * 0.04, y + s * 0.06, s, s, s * 0.22, kInk, 0.25);  // shadow
    p.RoundRect(x, y, s, s, s * 0.22, Mix(Of(g.to), kInk, 0.15));
    // Emblems are laid out from the card's centre in tenths of its side, so they scale with it: a
    // side of 100 makes u 10.
    const double cx = x + s / 2, cy = y + s / 2, u = s / 10;
    using I = PublisherGames::Icon;
    switch (g.icon) {
        case I::Paw:
            p.Circle(cx, cy + 1.4 * u, 2.2 * u, kWhite);
            for (int i = 0; i < 4; ++i) {
                // The four angles are -150, -110, -70 and -30 degrees; y grows downwards, so
                // negative angles lie above the centre.
                const double a = (-90 + (i - 1.5) * 40) * M_PI / 180;
                p.Circle(cx + std::cos(a) * 3.5 * u, cy + 0.8 * u + std::sin(a) * 3.5 * u, 1.0 * u,
                         kWhite);
            }
            break;
        case I::Rocket:
            p.Polygon({{cx, cy - 4 * u},
                       {cx + 1.6 * u, cy - 1 * u},
                       {cx + 1.6 * u, cy + 2.5 * u},
                       {cx - 1.6 * u, cy + 2.5 * u},
                       {cx - 1.6 * u, cy - 1 * u}},
                      kWhite);
            p.Polygon({{cx - 1.6 * u, cy + 0.5 * u},
                       {cx - 3 * u, cy + 3.5 * u},
                       {cx - 1.6 * u, cy + 2.5 * u}},
                      kWhite);
            p.Polygon({{cx + 1.6 * u, cy + 0.5 * u},
                       {cx + 3 * u, cy + 3.5 * u},
                       {cx + 1.6 * u, cy + 2.5 * u}},
                      kWhite);
            p.Circle(cx, cy - 0.6 * u, 0.8 * u, Of(g.from));
            break;
        case I::Star:
        case I::Heart: {
            std::vector<std::pair<double, double>> pts;
            if (g.icon == I::Star) {
                for (int i = 0; i < 10; ++i) {
                    // Ten points, 36 degrees apart and starting straight up, alternate between
                    // radius 3.8 and 1.6, which makes five tips.
                    const double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2 ? 1.6 : 3.8) * u;
                    pts.push_back({cx + std::cos(a) * r, cy + 0.3 * u + std::sin(a) * r});
                }
                p.Polygon(pts, kWhite);
            } else {
                p.Circle(cx - 1.5 * u, cy - 0.8 * u, 1.7 * u, kWhite);
                p.Circle(cx + 1.5 * u, cy - 0.8 * u, 1.7 * u, kWhite);
                // The triangle overlaps both circles; all three are opaque white, so no seam
                // shows.
                p.Polygon({{cx - 3.15 * u, cy - 0.3 * u},
                           {cx + 3.15 * u, cy - 0.3 * u},
                           {cx, cy + 3.4 * u}},
                          kWhite);
            }
            break;
        }
        case I::Tower:
            // Slabs go from the bottom up, narrowing from 6.8 to 3.2 units. They rise by 1.7 but
            // are 1.3 high, which leaves gaps of 0.4.
            for (int i = 0; i < 4; ++i)
                p.RoundRect(cx - (3.4 - i * 0.6) * u, cy + (2.4 - i * 1.7) * u, (6.8 - i * 1.2) * u,
                            1.3 * u, 0.4 * u, kWhite);
            break;
        case I::Bolt:
            p.Polygon({{cx + 0.8 * u, cy - 4 * u},
                       {cx - 2.4 * u, cy + 0.6 * u},
                       {cx - 0.2 * u, cy + 0.6 * u},
                       {cx - 1 * u, cy + 4 * u},
                       {cx + 2.4 * u, cy - 0.8 * u},
                       {cx + 0.2 * u, cy - 0.8 * u}},
                      kWhite);
            break;
        case I::Cup:
            p.RoundRect(cx - 2.6 * u, cy - 1.6 * u, 4.4 * u, 4.4 * u, 1 * u, kWhite);
            p.Circle(cx + 2 * u, cy + 0.4 * u, 1.3 * u, kWhite);
            // The handle's hole is painted in the card's colour, so this mix must match the one
            // used for the card above.
            p.Circle(cx + 2 * u, cy + 0.4 * u, 0.6 * u, Mix(Of(g.to), kInk, 0.15));
            p.RoundRect(cx - 2.2 * u, cy - 3.4 * u, 0.7 * u, 1.3 * u, 0.3 * u, kWhite, 0.7);
            p.RoundRect(cx - 0.6 * u, cy - 3.8 * u, 0.7 * u, 1.7 * u, 0.3 * u, kWhite, 0.7);
            break;
        case I::Ring:
            p.Circle(cx, cy, 3.6 * u, kWhite);
            // A disc and a wedge in the card's colour turn the white disc into a ring open to the
            // right; they have to come after it.
            p.Circle(cx, cy, 2.2 * u, Mix(Of(g.to), kInk, 0.15));
            p.Polygon({{cx, cy}, {cx + 4 * u, cy - 2 * u}, {cx + 4 * u, cy + 2 * u}},
                      Mix(Of(g.to), kInk, 0.15));
            p.Circle(cx - 0.4 * u, cy - 0.4 * u, 1.0 * u, Of(g.from));
            break;
    }
}

// A pill with its words in the game's first colour.
void CallToAction(Painter& p, const std::string& words, double x, double y, double w, double h,
                  Rgb ink) {
    p.RoundRect(x + h * 0.06, y + h * 0.1, w, h, h / 2, kInk, 0.25);
    p.RoundRect(x, y, w, h, h / 2, kWhite);
    // The words get the pill's width less 0.6 of its height, which keeps them clear of the round
    // ends.
    p.Text(words, x + w / 2, y + h * 0.2, h * 0.58, w - h * 0.6, ink, true);
}

// The sizes must not be negative, as they become unsigned here; they are widened before
// multiplying so that a large canvas does not overflow an int.
AdvertArt::Canvas Blank(int w, int h) {
    AdvertArt::Canvas c;
    c.width = w;
    c.height = h;
    c.rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
    return c;
}
}  // namespace

AdvertArt::Canvas AdvertArt::Advert(const PublisherGames::Game& g, int width, int height) {
    Canvas c = Blank(width, height);
    Painter p(c);
    p.Gradient(Of(g.from), Of(g.to));
    // Everything is scaled from the height: at 320 by 50, pad is 5, the icon 40, the words start
    // at 50 and have 265 of room.
    const double h = height, w = width, pad = h * 0.1;
    p.Circle(w * 0.9, h * 0.05, h * 0.55, kWhite, 0.10);  // a soft highlight in the house style
    const double icon = h - 2 * pad;
    Icon(p, g, pad, pad, icon);
    const double tx = pad * 2 + icon, room = w - tx - pad;
    // The name keeps clear of the top right corner, where a display puts its "AD" tag.
    const double nameRoom = room - w * 0.17;
    // The shadow is given the same size and room as the name, so both shrink alike and stay 2
    // pixels apart.
    p.Text(g.name, tx + 2, pad * 0.9 + 2, h * 0.22, nameRoom, kInk);  // shadow
    p.Text(g.name, tx, pad * 0.9, h * 0.22, nameRoom, kWhite);
    p.Text(g.tagline, tx, pad + h * 0.3, h * 0.11, room, kWhite);
    const double ch = h * 0.24;
    // The button sits on the bottom margin, and the smaller of the two widths keeps it within the
    // room on a narrow canvas.
    CallToAction(p, "PLAY FREE", tx, h - pad - ch, std::min(room, h * 0.95), ch,
                 Mix(Of(g.from), kInk, 0.35));
    return c;
}

AdvertArt::Canvas AdvertArt::Tile(const PublisherGames::Game& g, int side) {
    Canvas c = Blank(side, side);
    Painter p(c);
    p.Gradient(Of(g.from), Of(g.to));
    // For a side of 200 the icon is 100 wide at 50, 16, the name starts at 124 and the button is
    // 80 by 26 at 60, 160.
    const double s = side, icon = s * 0.5;
    p.Circle(s * 0.85, s * 0.1, s * 0.45, kWhite, 0.10);
    Icon(p, g, (s - icon) / 2, s * 0.08, icon);
    p.Text(g.name, s / 2 + 1.5, s * 0.62 + 1.5, s * 0.13, s * 0.9, kInk, true);
    p.Text(g.name, s / 2, s * 0.62, s * 0.13, s * 0.9, kWhite, true);
    CallToAction(p, "GET", s * 0.3, s * 0.8, s * 0.4, s * 0.13, Mix(Of(g.from), kInk, 0.35));
    return c;
}

}  // namespace adhost
