/*
 * Draws small grey-and-alpha pictures from maths instead of image files. Shapes are signed
 * distance functions, joined by Union and Cut into a Drawing that pairs an outline with a shade.
 * Table holds the finished Drawings under their names, and Pictogram finds one by name and has
 * Draw sample it pixel by pixel. A weak pointer per table entry lets callers share a picture while
 * somebody holds it, and a later request draws it again once it is gone. RegisterPictograms passes
 * the names to the UI system with functions that call Pictogram, so it needs the engine to exist.
 */
#include "content/ui/Pictograms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/UISystem.h"

namespace content {

namespace {

struct P {
    float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }

// Signed distances in shape units (the cell spans -1..1, y up); negative inside.
float Circle(P p, P c, float r) { return Len(p - c) - r; }
// The half size includes the rounded corners: the box is shrunk by round, measured, then grown
// back. With half 0.75 by 0.18 and round 0.1, the point (1, 0) gives d = (0.35, -0.08), a length
// of 0.35 and a result of 0.25, which is 1 - 0.75. Keep round no larger than the smaller half
// side, or the shape outgrows its stated size.
float Box(P p, P c, P half, float round = 0) {
    P d{std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    P o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return Len(o) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
float Capsule(P p, P a, P b, float r) {
    P pa = p - a, ba = b - a;
    // h is how far along a to b the nearest point lies, held to the segment so the ends come out
    // round. The 1e-9 floor avoids dividing by zero when a equals b, which then gives a plain
    // circle.
    float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return Len(P{pa.x - ba.x * h, pa.y - ba.y * h}) - r;
}
// Needs at least one vertex, since v[0] is read before the loop. The list closes itself (j starts
// at the last vertex) and may run in either direction, so mirrored shapes can simply negate x.
// Concave outlines work too.
float Polygon(P p, const std::vector<P>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        P e = v[j] - v[i], w = p - v[i];
        float h = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-9f), 0.0f, 1.0f);
        P b{w.x - e.x * h, w.y - e.y * h};
        // Squared distances are compared here, so a single square root at the end is enough.
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The sign flips for an edge that crosses the point's height on one particular side of it.
        // An odd number of flips leaves it negative, which means inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Gives points * 2 vertices, alternating outer and inner radius. Sine goes to x and cosine to y,
// so with no turn the first tip points straight up and the rest follow clockwise; five points make
// ten vertices 36 degrees apart.
std::vector<P> Star(int points, float outer, float inner, P c = {0, 0}, float turn = 0) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = turn + static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
        float r = (i % 2 == 0) ? outer : inner;
        v.push_back({c.x + std::sin(a) * r, c.y + std::cos(a) * r});
    }
    return v;
}
// An approximation: the sign and the zero line are right, but distances along the longer axis come
// out short. With radii 0.22 and 0.48, a point 0.96 above the centre gives 0.22, although the
// outline is 0.48 away. Both radii must be above zero.
float Ellipse(P p, P c, float rx, float ry) {
    P q{(p.x - c.x) / rx, (p.y - c.y) / ry};
    return (Len(q) - 1.0f) * std::min(rx, ry);
}
float Union(float a, float b) { return std::min(a, b); }
// Keeps what is inside a and outside b; the order of the arguments matters, unlike in Union.
float Cut(float a, float b) { return std::max(a, -b); }

// A pictogram: its outline and the grey shade of each inside point (1 is the tint itself).
struct Drawing {
    // The outline is asked for at each pixel, the shade only where the pixel is at least partly
    // covered. Shade therefore cannot add to the silhouette: a feature reaching past the outline
    // is cut off there.
    std::function<float(P)> sdf;
    std::function<float(P, float)> shade;  // point, distance
};

float Plain(P, float) { return 1.0f; }
// A darker rim so a white pictogram still reads on a pale background.
float Outlined(P, float d) { return d > -0.07f ? 0.32f : 1.0f; }

// "x-off" is the pictogram x struck through.
Drawing StruckThrough(Drawing base) {
    // Copied into the lambdas, because base is gone once this function returns.
    auto baseSdf = base.sdf;
    auto baseShade = base.shade;
    return {[baseSdf](P p) {
                float bar = Capsule(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.09f);
                // The gap is wider than the bar (0.2 against 0.09), which leaves a clear strip of
                // 0.11 on both sides so the bar stays distinct from the shape.
                float gap = Capsule(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.2f);
                return Union(Cut(baseSdf(p), gap), bar);
            },
            [baseShade](P p, float d) {
                // The test radius is slightly more than the bar's 0.09, so the bar's soft edge
                // pixels get the full tint too, while the shape behind is dimmed to 85 percent.
                return Capsule(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.1f) < 0 ? 1.0f
                                                                          : baseShade(p, d) * 0.85f;
            }};
}

Drawing Coin() {
    // A static needs no capture and outlives this call, so the returned lambdas can go on using
    // it. The other shapes keep their vertex lists the same way.
    static const std::vector<P> star = Star(5, 0.42f, 0.18f);
    return {[](P p) {
                return Circle(p, {0, 0}, 0.94f);
            },
            [](P p, float d) {
                float r = Len(p);
                if (d > -0.05f) return 0.62f;
                if (r > 0.7f && r < 0.8f) return 0.78f;
                if (Polygon(p, star) < 0) return 0.8f;
                return 1.0f;
            }};
}

// Animal faces for portraits: the skin's colour with darker features.
Drawing Dog() {
    return {[](P p) {
                float head = Circle(p, {0, -0.05f}, 0.62f);
                float ears = Union(Ellipse(p, {-0.62f, 0.0f}, 0.22f, 0.48f),
                                   Ellipse(p, {0.62f, 0.0f}, 0.22f, 0.48f));
                return Union(head, ears);
            },
            [](P p, float) {
                // The first match wins, so small features are tested before the areas they lie on:
                // the nose sits inside the pale muzzle and would vanish if the muzzle came first.
                if (Circle(p, {-0.24f, 0.1f}, 0.09f) < 0 || Circle(p, {0.24f, 0.1f}, 0.09f) < 0)
                    return 0.1f;
                if (Ellipse(p, {0, -0.22f}, 0.13f, 0.09f) < 0) return 0.1f;
                if (Circle(p, {0, -0.05f}, 0.62f) > 0) return 0.62f;  // the ears
                if (Ellipse(p, {0, -0.32f}, 0.32f, 0.24f) < 0) return 1.0f;
                return 0.86f;
            }};
}

Drawing Cat() {
    static const std::vector<P> left{{-0.62f, 0.25f}, {-0.52f, 0.86f}, {-0.14f, 0.5f}};
    static const std::vector<P> right{{0.62f, 0.25f}, {0.52f, 0.86f}, {0.14f, 0.5f}};
    static const std::vector<P> nose{{-0.09f, -0.12f}, {0.09f, -0.12f}, {0, -0.22f}};
    return {[](P p) {
                // Subtracting 0.04 from a polygon's distance grows it by that much and rounds its
                // corners; the other shapes use the same trick with their own amounts.
                return Union(Ellipse(p, {0, -0.1f}, 0.68f, 0.6f),
                             Union(Polygon(p, left) - 0.04f, Polygon(p, right) - 0.04f));
            },
            [](P p, float) {
                if (Ellipse(p, {-0.26f, 0.06f}, 0.09f, 0.12f) < 0 ||
                    Ellipse(p, {0.26f, 0.06f}, 0.09f, 0.12f) < 0)
                    return 0.1f;
                if (Polygon(p, nose) < 0.02f) return 0.35f;
                // Two whiskers a side, rising 0.04 towards their outer ends.
                for (float y : {-0.2f, -0.3f})
                    if (Capsule(p, {0.3f, y}, {0.62f, y + 0.04f}, 0.012f) < 0 ||
                        Capsule(p, {-0.3f, y}, {-0.62f, y + 0.04f}, 0.012f) < 0)
                        return 0.3f;
                // The inner ear starts 0.07 inside the triangle while the outline lies 0.04
                // outside it, so a band of skin about 0.11 wide stays round it.
                if (Polygon(p, left) < -0.07f || Polygon(p, right) < -0.07f)
                    return 0.72f;  // inner ears
                return 0.92f;
            }};
}

Drawing Pony() {
    static const std::vector<P> left{{-0.42f, 0.42f}, {-0.36f, 0.9f}, {-0.12f, 0.5f}};
    static const std::vector<P> right{{0.42f, 0.42f}, {0.36f, 0.9f}, {0.12f, 0.5f}};
    return {[](P p) {
                float head = Ellipse(p, {0, 0.05f}, 0.5f, 0.62f);
                float muzzle = Ellipse(p, {0, -0.45f}, 0.42f, 0.34f);
                return Union(Union(head, muzzle),
                             Union(Polygon(p, left) - 0.04f, Polygon(p, right) - 0.04f));
            },
            [](P p, float) {
                if (Circle(p, {-0.22f, 0.12f}, 0.085f) < 0 || Circle(p, {0.22f, 0.12f}, 0.085f) < 0)
                    return 0.1f;
                if (Ellipse(p, {-0.14f, -0.5f}, 0.06f, 0.04f) < 0 ||
                    Ellipse(p, {0.14f, -0.5f}, 0.06f, 0.04f) < 0)
                    return 0.25f;
                // This ellipse reaches up to y = 0.73 but the head ends at 0.67, so the outline
                // trims its top.
                if (Ellipse(p, {0, 0.55f}, 0.2f, 0.18f) < 0) return 0.55f;  // the forelock
                if (Ellipse(p, {0, -0.45f}, 0.42f, 0.34f) < 0) return 0.8f;
                return 1.0f;
            }};
}

Drawing Hand() {
    return {[](P p) {
                float palm = Box(p, {0.12f, -0.5f}, {0.42f, 0.36f}, 0.26f);
                float index = Capsule(p, {-0.2f, 0.76f}, {-0.2f, -0.2f}, 0.17f);
                // Three shrinking, sinking circles stand for the folded fingers. As Union takes
                // the smallest distance, an edge buried more than 0.07 deep in another part gets
                // no dark rim from Outlined.
                float k2 = Circle(p, {0.07f, -0.17f}, 0.19f);
                float k3 = Circle(p, {0.31f, -0.21f}, 0.18f);
                float k4 = Circle(p, {0.5f, -0.28f}, 0.16f);
                float thumb = Capsule(p, {-0.6f, -0.14f}, {-0.3f, -0.52f}, 0.16f);
                return Union(Union(Union(palm, index), Union(k2, k3)), Union(k4, thumb));
            },
            Outlined};
}

Drawing StarShape() {
    // The centre is lowered by 0.06, so the top tip is at 0.92, or 0.94 with the rounding, and
    // stays clear of the cell's edge.
    static const std::vector<P> v = Star(5, 0.98f, 0.42f, {0, -0.06f});
    return {[](P p) { return Polygon(p, v) - 0.02f; }, Plain};
}

Drawing Heart() {
    static const std::vector<P> tri{{-0.86f, 0.18f}, {0.86f, 0.18f}, {0, -0.88f}};
    return {[](P p) {
                return Union(
                    Union(Circle(p, {-0.42f, 0.32f}, 0.47f), Circle(p, {0.42f, 0.32f}, 0.47f)),
                    Polygon(p, tri) - 0.04f);
            },
            Plain};
}

Drawing Lock() {
    return {[](P p) {
                float body = Box(p, {0, -0.3f}, {0.7f, 0.55f}, 0.14f);
                // A tall rounded box minus a narrower one leaves a hoop with legs 0.18 thick.
                float shackle = Cut(Box(p, {0, 0.38f}, {0.46f, 0.5f}, 0.4f),
                                    Box(p, {0, 0.34f}, {0.28f, 0.4f}, 0.26f));
                // The wide box has the body's height, so the hoop ends at y = 0.25, the body's top
                // edge.
                return Union(body, Cut(shackle, Box(p, {0, -0.3f}, {1, 0.55f})));
            },
            [](P p, float) {
                return Capsule(p, {0, -0.2f}, {0, -0.45f}, 0.1f) < 0 ? 0.55f : 1.0f;
            }};
}

Drawing Check() {
    return {[](P p) {
                return Union(Capsule(p, {-0.62f, 0.02f}, {-0.2f, -0.45f}, 0.17f),
                             Capsule(p, {-0.2f, -0.45f}, {0.66f, 0.5f}, 0.17f));
            },
            Plain};
}

Drawing Cross() {
    return {[](P p) {
                return Union(Capsule(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.17f),
                             Capsule(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.17f));
            },
            Plain};
}

Drawing Plus() {
    return {[](P p) {
                return Union(Box(p, {0, 0}, {0.75f, 0.18f}, 0.1f),
                             Box(p, {0, 0}, {0.18f, 0.75f}, 0.1f));
            },
            Plain};
}

Drawing Play() {
    static const std::vector<P> v{{-0.5f, 0.72f}, {0.78f, 0}, {-0.5f, -0.72f}};
    return {[](P p) { return Polygon(p, v) - 0.1f; }, Plain};
}

// Points left; the mirrored one points right.
Drawing Arrow(bool right) {
    return {[right](P p) {
                // Mirroring the sampled point mirrors the drawing: the tip at x = -0.6 shows at
                // 0.6. p is a copy, so the caller's point is untouched.
                if (right) p.x = -p.x;
                return Union(Capsule(p, {-0.6f, 0}, {0.65f, 0}, 0.16f),
                             Union(Capsule(p, {-0.6f, 0}, {-0.1f, 0.5f}, 0.16f),
                                   Capsule(p, {-0.6f, 0}, {-0.1f, -0.5f}, 0.16f)));
            },
            Plain};
}

Drawing Gear() {
    return {[](P p) {
                float d = Circle(p, {0, 0}, 0.62f);
                for (int i = 0; i < 8; ++i) {
                    float a = static_cast<float>(i) * 3.14159265f / 4.0f;
                    float c = std::cos(a), s = std::sin(a);
                    // Turns the point back by the tooth's angle, so a single upright box serves
                    // for all eight teeth. For i = 2 the point (-0.72, 0) becomes (0, 0.72), the
                    // middle of that box. Teeth start at 0.52, inside the disc's 0.62, so no gap
                    // opens between them.
                    P q{c * p.x + s * p.y, -s * p.x + c * p.y};
                    d = Union(d, Box(q, {0, 0.72f}, {0.16f, 0.2f}, 0.05f));
                }
                // The hole is cut last, after the teeth have joined the disc.
                return Cut(d, Circle(p, {0, 0}, 0.26f));
            },
            Plain};
}

Drawing Gem() {
    static const std::vector<P> v{
        {-0.85f, 0.3f}, {-0.45f, 0.72f}, {0.45f, 0.72f}, {0.85f, 0.3f}, {0, -0.86f}};
    // The part below the widest line; its right half is shaded darker to suggest a cut face.
    static const std::vector<P> facet{{-0.85f, 0.3f}, {0.85f, 0.3f}, {0, -0.86f}};
    return {[](P p) { return Polygon(p, v); },
            [](P p, float) { return Polygon(p, facet) < 0 && p.x > 0 ? 0.8f : 1.0f; }};
}

Drawing Shield() {
    static const std::vector<P> v{{-0.78f, 0.72f}, {0.78f, 0.72f},  {0.78f, 0.1f}, {0.45f, -0.5f},
                                  {0, -0.9f},      {-0.45f, -0.5f}, {-0.78f, 0.1f}};
    return {[](P p) { return Polygon(p, v) - 0.04f; },
            [](P p, float) { return p.x > 0 ? 0.82f : 1.0f; }};
}

Drawing Paw() {
    return {[](P p) {
                float d = Box(p, {0, -0.38f}, {0.42f, 0.3f}, 0.28f);
                d = Union(d, Circle(p, {-0.62f, 0.12f}, 0.2f));
                d = Union(d, Circle(p, {0.62f, 0.12f}, 0.2f));
                d = Union(d, Circle(p, {-0.24f, 0.52f}, 0.21f));
                return Union(d, Circle(p, {0.24f, 0.52f}, 0.21f));
            },
            Plain};
}

Drawing Ring() {
    // The distance to a circle of radius 0.78, thickened by 0.16 both ways, fills the band from
    // 0.62 to 0.94.
    return {[](P p) { return std::abs(Len(p) - 0.78f) - 0.16f; }, Plain};
}

Drawing Pause() {
    return {[](P p) {
                return Union(Box(p, {-0.32f, 0}, {0.17f, 0.7f}, 0.08f),
                             Box(p, {0.32f, 0}, {0.17f, 0.7f}, 0.08f));
            },
            Plain};
}

Drawing Sound() {
    static const std::vector<P> cone{{-0.7f, 0.25f}, {-0.35f, 0.25f},  {0.1f, 0.65f},
                                     {0.1f, -0.65f}, {-0.35f, -0.25f}, {-0.7f, -0.25f}};
    return {[](P p) {
                float d = Polygon(p, cone) - 0.05f;
                float wave = Union(std::abs(Circle(p, {0.05f, 0}, 0.42f)) - 0.07f,
                                   std::abs(Circle(p, {0.05f, 0}, 0.72f)) - 0.07f);
                // The waves are whole rings until this box, which spans x from -1.15 to 0.25,
                // removes everything but their right-hand arcs.
                return Union(d, Cut(wave, Box(p, {-0.45f, 0}, {0.7f, 1})));
            },
            Plain};
}

Drawing Music() {
    return {[](P p) {
                float heads = Union(Ellipse(p, {-0.42f, -0.52f}, 0.24f, 0.18f),
                                    Ellipse(p, {0.38f, -0.4f}, 0.24f, 0.18f));
                // The stems start at the height of the note heads' centres, so they overlap and
                // join without a seam; the slanted beam covers their tops.
                float stems = Union(Box(p, {-0.24f, 0.08f}, {0.07f, 0.6f}),
                                    Box(p, {0.56f, 0.2f}, {0.07f, 0.6f}));
                static const std::vector<P> beam{
                    {-0.31f, 0.5f}, {0.63f, 0.7f}, {0.63f, 0.86f}, {-0.31f, 0.68f}};
                return Union(Union(heads, stems), Polygon(p, beam));
            },
            Plain};
}

Drawing Crown() {
    static const std::vector<P> v{{-0.8f, -0.55f}, {0.8f, -0.55f},  {0.9f, 0.5f}, {0.42f, 0.05f},
                                  {0, 0.7f},       {-0.42f, 0.05f}, {-0.9f, 0.5f}};
    return {[](P p) { return Polygon(p, v) - 0.04f; }, Plain};
}

Drawing Gift() {
    return {[](P p) {
                float box = Box(p, {0, -0.3f}, {0.68f, 0.5f}, 0.06f);
                float lid = Box(p, {0, 0.3f}, {0.8f, 0.15f}, 0.06f);
                float bows = Union(Circle(p, {-0.25f, 0.6f}, 0.2f), Circle(p, {0.25f, 0.6f}, 0.2f));
                return Union(Union(box, lid), bows);
            },
            [](P p, float) { return std::abs(p.x) < 0.12f ? 0.7f : 1.0f; }};
}

// Every pictogram under each name it answers to.
struct Entry {
    std::vector<std::string> names;
    Drawing drawing;
};

// Built once, at the first call, and unchanged afterwards. Pictogram relies on that, because it
// pairs pictures with entries by index. Keep names unique: its search stops at the first entry
// that matches.
const std::vector<Entry>& Table() {
    static const std::vector<Entry> table{
        {{"coin"}, Coin()},
        {{"hand"}, Hand()},
        {{"dog"}, Dog()},
        {{"cat"}, Cat()},
        {{"pony"}, Pony()},
        {{"star"}, StarShape()},
        {{"heart"}, Heart()},
        {{"lock"}, Lock()},
        {{"check", "tick"}, Check()},
        {{"cross", "close", "x"}, Cross()},
        {{"plus"}, Plus()},
        {{"play", "triangle"}, Play()},
        {{"arrow", "back", "left"}, Arrow(false)},
        {{"right"}, Arrow(true)},
        {{"gear", "settings"}, Gear()},
        {{"gem", "diamond"}, Gem()},
        {{"shield"}, Shield()},
        {{"paw"}, Paw()},
        {{"ring"}, Ring()},
        {{"pause"}, Pause()},
        {{"sound", "speaker", "sound-on"}, Sound()},
        {{"sound-off"}, StruckThrough(Sound())},
        {{"music", "note", "music-on"}, Music()},
        {{"music-off"}, StruckThrough(Music())},
        {{"crown"}, Crown()},
        {{"gift"}, Gift()},
    };
    return table;
}

// Signed distance to grey and alpha, one sample per pixel with a one-pixel soft edge.
std::shared_ptr<const engine::Picture> Draw(const Drawing& d) {
    auto pic = std::make_shared<engine::Picture>();
    pic->width = pic->height = kPictogramSide;
    pic->rgba.resize(static_cast<std::size_t>(kPictogramSide) * kPictogramSide * 4);
    // The cell is 2 units wide, so at 160 pixels one pixel is 0.0125 units.
    const float unitsPerPixel = 2.0f / static_cast<float>(kPictogramSide);
    for (int y = 0; y < kPictogramSide; ++y)
        for (int x = 0; x < kPictogramSide; ++x) {
            // Samples the pixel's centre and flips y, as row 0 is the top of the picture while
            // shapes have y up. Pixel (0, 0) becomes (-0.99375, 0.99375).
            P p{(static_cast<float>(x) + 0.5f) * unitsPerPixel - 1.0f,
                1.0f - (static_cast<float>(y) + 0.5f) * unitsPerPixel};
            float dist = d.sdf(p);
            // Alpha is 0.5 on the outline, 1 from half a pixel inside and 0 from half a pixel
            // outside.
            float a = std::clamp(0.5f - dist / unitsPerPixel, 0.0f, 1.0f);
            // Edge pixels can lie slightly outside, so their distance is capped at 0 and shades
            // see only inside values. Fully transparent pixels skip the shade and stay white.
            float s = a > 0 ? d.shade(p, std::min(dist, 0.0f)) : 1.0f;
            auto* o = &pic->rgba[(static_cast<std::size_t>(y) * kPictogramSide +
                                  static_cast<std::size_t>(x)) *
                                 4];
            // Adding 0.5 rounds to the nearest step: a shade of 0.62 gives 158.
            auto g = static_cast<std::uint8_t>(std::clamp(s, 0.0f, 1.0f) * 255.0f + 0.5f);
            o[0] = o[1] = o[2] = g;
            o[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
        }
    return pic;
}

}  // namespace

std::shared_ptr<const engine::Picture> Pictogram(const std::string& name) {
    // Drawn when asked for and shared while anyone holds it, so the names of one entry share
    // their picture; a renderer that has copied it into its atlas lets it go.
    static std::vector<std::weak_ptr<const engine::Picture>> drawn(Table().size());
    const auto& table = Table();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::find(table[i].names.begin(), table[i].names.end(), name) != table[i].names.end()) {
            std::shared_ptr<const engine::Picture> pic = drawn[i].lock();
            // pic takes ownership before the weak pointer is set; without an owner the new picture
            // would be freed at once.
            if (!pic) drawn[i] = pic = Draw(table[i].drawing);
            return pic;
        }
    return nullptr;
}

void RegisterPictograms() {
    auto& ui = engine::Engine::Get().ui();
    for (const auto& entry : Table())
        for (const auto& name : entry.names)
            ui.RegisterPictogram(name, [name] { return Pictogram(name); });
}

}  // namespace content
