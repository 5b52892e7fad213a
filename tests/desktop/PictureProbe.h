#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Picture.h"

namespace desktop_tests {

// Looks at regions of a screenshot the way a player would: colours and coverage, never single
// pixels. Regions are fractions of the picture (0..1), so they hold at any window size.
class PictureProbe {
  public:
    struct Region {
        float x0, y0, x1, y1;
    };
    struct Box {  // pixel bounds of what matched
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        int width() const { return x1 - x0 + 1; }
        int height() const { return y1 - y0 + 1; }
        bool empty() const { return x1 < x0; }
    };

    explicit PictureProbe(const engine::Picture& p) : pic_(p) {}

    engine::Color At(int x, int y) const;
    engine::Color Average(Region r) const;
    // Share of the region's pixels within `tolerance` (per channel, 0..1) of a colour.
    float FractionNear(Region r, engine::Color c, float tolerance = 0.06f) const;
    float FractionDiffering(Region r, engine::Color c, float tolerance = 0.06f) const {
        return 1.0f - FractionNear(r, c, tolerance);
    }
    // Share of bright, nearly colourless pixels (white text and icons).
    float FractionWhite(Region r, float minimum = 0.9f) const;
    // Share of a region's pixels that pass a test.
    float Fraction(Region r, const std::function<bool(engine::Color)>& test) const;
    // Bounds of the pixels in the region that differ from a colour.
    Box BoundsDiffering(Region r, engine::Color c, float tolerance = 0.06f) const;
    static bool Near(engine::Color a, engine::Color b, float tolerance);
    static std::string Describe(engine::Color c);

  private:
    void Pixels(Region r, int& x0, int& y0, int& x1, int& y1) const;
    const engine::Picture& pic_;
};

}  // namespace desktop_tests
