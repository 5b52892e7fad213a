/*
 * Measures colours and coverage in rectangular parts of an RGBA picture for the tests. Pixels
 * turns a region's fractions into pixel ranges; the averages, shares and bounds then read each
 * pixel through At, and Near makes the colour comparisons. The probe holds a reference to the
 * picture, not a copy, so the picture must outlive it.
 */
#include "desktop/PictureProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace desktop_tests {

using engine::Color;

// Low edges round down and high edges round up, so a partly covered pixel counts; the high edge is
// exclusive. On a picture 450 wide, 0.55 to 0.65 gives 247.5 and 292.5, hence columns 247 to 292.
void PictureProbe::Pixels(Region r, int& x0, int& y0, int& x1, int& y1) const {
    x0 = std::clamp(static_cast<int>(std::floor(r.x0 * static_cast<float>(pic_.width))), 0,
                    pic_.width);
    y0 = std::clamp(static_cast<int>(std::floor(r.y0 * static_cast<float>(pic_.height))), 0,
                    pic_.height);
    x1 = std::clamp(static_cast<int>(std::ceil(r.x1 * static_cast<float>(pic_.width))), 0,
                    pic_.width);
    y1 = std::clamp(static_cast<int>(std::ceil(r.y1 * static_cast<float>(pic_.height))), 0,
                    pic_.height);
}

// No bounds check: x and y must lie inside the picture.
Color PictureProbe::At(int x, int y) const {
    const auto* p = &pic_.rgba[(static_cast<std::size_t>(y) * pic_.width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool PictureProbe::Near(Color a, Color b, float t) {
    return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

Color PictureProbe::Average(Region r) const {
    int x0, y0, x1, y1;
    Pixels(r, x0, y0, x1, y1);
    double s[3] = {0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = At(x, y);
            s[0] += c.r, s[1] += c.g, s[2] += c.b;
            ++n;
        }
    // Alpha 0 marks a region without pixels; a real average has alpha 1.
    if (n == 0) return {0, 0, 0, 0};
    return {static_cast<float>(s[0] / static_cast<double>(n)),
            static_cast<float>(s[1] / static_cast<double>(n)),
            static_cast<float>(s[2] / static_cast<double>(n)), 1};
}

float PictureProbe::Fraction(Region r, const std::function<bool(Color)>& test) const {
    int x0, y0, x1, y1;
    Pixels(r, x0, y0, x1, y1);
    long n = 0, hit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++n;
            hit += test(At(x, y)) ? 1 : 0;
        }
    // An empty region gives 0, which FractionDiffering turns into 1.
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
}

float PictureProbe::FractionNear(Region r, Color c, float t) const {
    return Fraction(r, [&](Color p) { return Near(p, c, t); });
}

float PictureProbe::FractionWhite(Region r, float minimum) const {
    return Fraction(r, [&](Color p) { return std::min({p.r, p.g, p.b}) >= minimum; });
}

PictureProbe::Box PictureProbe::BoundsDiffering(Region r, Color c, float t) const {
    int x0, y0, x1, y1;
    Pixels(r, x0, y0, x1, y1);
    // Starts inside out, so the first match sets all four edges; without one, x1 stays below x0.
    // The edges are inclusive.
    Box b{x1, y1, x0 - 1, y0 - 1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(At(x, y), c, t)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    if (b.x1 < b.x0) return Box{};
    return b;
}

std::string PictureProbe::Describe(Color c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
    return buf;
}

}  // namespace desktop_tests
