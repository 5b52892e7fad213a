/*
 * Draws the icon in software from the game's own models, colours and tuning, with no graphics
 * device. Scene places the models and flattens them into one list of coloured triangles, Render
 * projects and shades that list into a square of float samples with a depth buffer, and Draw
 * averages blocks of samples into the 8-bit pixels of the finished picture. Shape decides two
 * things in Draw: the zoom passed to Render and whether the corners are cut away.
 */
#include "tools/icons/IconArt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "content/Catalogue.h"
#include "content/Tuning.h"
#include "content/models/Models.h"
#include "content/models/Palette.h"
#include "engine/Math.h"

namespace tools {

namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

// Corners are already in scene space. Their order matters, because Render takes the front side
// from the cross product of two edges.
struct Triangle {
    Vec3 a, b, c;
    Vec3 na, nb, nc;  // the model's normals, for smooth shading
    Color color;
};

// Every triangle of a model at a place, one colour per submesh.
void Add(std::vector<Triangle>& out, const engine::Mesh& mesh, Vec3 at, Quat turn, float scale,
         const std::vector<Color>& colors) {
    // Colours pair with submeshes by position; a submesh beyond the end of the colour list is left
    // out of the picture.
    for (std::size_t s = 0; s < mesh.submeshes.size() && s < colors.size(); ++s) {
        const auto& index = mesh.submeshes[s];
        // The bound i + 2 drops an incomplete triple at the end of the index list.
        for (std::size_t i = 0; i + 2 < index.size(); i += 3) {
            auto place = [&](std::uint32_t v) { return at + turn * (mesh.positions[v] * scale); };
            // Normals are turned but neither moved nor scaled: they are directions, and a uniform
            // scale does not change them.
            auto normal = [&](std::uint32_t v) { return turn * mesh.normals[v]; };
            out.push_back({place(index[i]), place(index[i + 1]), place(index[i + 2]),
                           normal(index[i]), normal(index[i + 1]), normal(index[i + 2]),
                           colors[s]});
        }
    }
}

// The menu's picture: three rings round the pole, their gaps turned aside, one with a deadly
// segment, and the dog above.
std::vector<Triangle> Scene() {
    const content::Tuning& t = content::Tuning::Get();
    const content::Palette& palette = content::Palette::Get();
    const auto& band = palette.bands.front();
    std::vector<Triangle> scene;
    Add(scene, *content::Models::Pole(), {0, -18, 0}, {}, 1, {palette.pole->color});
    const float gap = 50;
    for (int ring = 0; ring < 3; ++ring) {
        const float y = -1.6f * static_cast<float>(ring);
        // Degrees. The gap comes first, then the safe part, then the deadly one. For ring 1, start
        // is 270: the gap runs from 270 to 320, the safe segment covers 250 degrees up to 570, and
        // the deadly 60 end at 630, a full turn from the start.
        const float start = 200 + 70.0f * static_cast<float>(ring);
        // The ring is cut in the game's way: safe segments and, on the middle ring, a deadly one.
        const float deadly = ring == 1 ? 60 : 0;
        Add(scene, *content::Models::Segment(start + gap, 360 - gap - deadly), {0, y, 0}, {}, 1,
            {band.grass->color, band.dirt->color});
        if (deadly > 0)
            Add(scene, *content::Models::Segment(start + 360 - deadly, deadly), {0, y, 0}, {}, 1,
                {band.obstacle->color, band.obstacle->color});
    }
    // Needs at least one dog in the catalogue, as front() of an empty list is undefined; the same
    // holds for the bands above.
    const auto& skin = content::Catalogue::Get().dog.front()->thisMaterial->color;
    // The negative z brings the dog from the pole's axis towards the eye, which looks from z =
    // -9.5.
    Add(scene, *content::Models::Dog(), {0, t.halfHeight + 0.62f, -1.75f}, Quat::Euler(0, 12, 0),
        2.2f, {skin, palette.details->color});
    return scene;
}

// Channels run from 0 to 1. Render fills every sample with alpha 1; Draw works out the picture's
// alpha by itself.
struct Rgba {
    float r, g, b, a;
};

// Draws the scene into an image of side n (supersampled by the caller): a look from in front
// and above, lit from the upper left as the game's scene light is.
std::vector<Rgba> Render(int n, float zoom, Color sky) {
    std::vector<Rgba> pixels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int y = 0; y < n; ++y) {
        // The sky lightens upwards, as the menu's does towards its top.
        const float lift = 0.18f * (1 - static_cast<float>(y) / static_cast<float>(n));
        for (int x = 0; x < n; ++x)
            pixels[static_cast<std::size_t>(y * n + x)] = {sky.r + (1 - sky.r) * lift,
                                                           sky.g + (1 - sky.g) * lift,
                                                           sky.b + (1 - sky.b) * lift, 1};
    }
    // Starts at the largest float, so the first surface to reach a sample beats the sky.
    std::vector<float> depth(pixels.size(), std::numeric_limits<float>::max());
    const Vec3 eye{0, 3.2f, -9.5f}, target{0, -1.3f, 0};
    const Vec3 forward = engine::Normalize(target - eye);
    const Vec3 right = engine::Normalize(engine::Cross({0, 1, 0}, forward));
    // Forward and right are perpendicular unit vectors, so their cross product already has length
    // 1.
    const Vec3 up = engine::Cross(forward, right);
    const Vec3 light = engine::Normalize({-0.45f, 0.8f, -0.55f});
    // Half the image spans 1 / zoom of the distance ahead, so a larger zoom shows less of the
    // scene, and the framing stays the same at any n.
    const float focal = zoom * static_cast<float>(n) / 2;
    struct Projected {
        float x, y, z;
    };
    // Perspective projection to sample coordinates. The vertical term is subtracted because rows
    // count downwards, and z is the distance along the view direction, kept for the depth test.
    auto project = [&](Vec3 p) {
        const Vec3 d = p - eye;
        const float z = engine::Dot(d, forward);
        return Projected{static_cast<float>(n) / 2 + engine::Dot(d, right) * focal / z,
                         static_cast<float>(n) / 2 - engine::Dot(d, up) * focal / z, z};
    };
    for (const Triangle& tri : Scene()) {
        const Vec3 normal = engine::Normalize(engine::Cross(tri.b - tri.a, tri.c - tri.a));
        const Vec3 centre = (tri.a + tri.b + tri.c) / 3;
        if (engine::Dot(normal, eye - centre) < 0) continue;  // faces away
        const Projected p[3] = {project(tri.a), project(tri.b), project(tri.c)};
        // A triangle with a corner at or behind the near limit is dropped whole, not clipped. This
        // keeps the division by z from mirroring points behind the eye.
        if (p[0].z <= 0.1f || p[1].z <= 0.1f || p[2].z <= 0.1f) continue;
        // Twice the signed area on screen. It divides the weights below, so a triangle seen
        // edge-on is skipped, and because the sign cancels there, inside points get positive
        // weights for either winding.
        const float area =
            (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (std::fabs(area) < 1e-9f) continue;
        // The box round the triangle, cut to the image; for a triangle wholly outside it the range
        // is empty and the loops do nothing.
        const int x0 =
            std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        const int x1 =
            std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
        const int y0 =
            std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        const int y1 =
            std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                // Each weight is the share of the area opposite its corner, measured from the
                // sample's centre. The three add up to 1, and a negative one means the centre lies
                // outside.
                const float w0 =
                    ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
                const float w1 =
                    ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
                const std::size_t at = static_cast<std::size_t>(y * n + x);
                // At equal depth the triangle drawn first stays, so the order in Scene settles
                // ties.
                if (z >= depth[at]) continue;
                depth[at] = z;
                const Vec3 smooth = engine::Normalize(tri.na * w0 + tri.nb * w1 + tri.nc * w2);
                // Light runs from 0.5 facing away to 1.05 facing the light, so bright colours can
                // pass 1 and are capped below: 0.98 * 1.05 gives 1.029, stored as 1.
                const float lit = 0.5f + 0.55f * std::max(0.0f, engine::Dot(smooth, light));
                pixels[at] = {std::min(1.0f, tri.color.r * lit), std::min(1.0f, tri.color.g * lit),
                              std::min(1.0f, tri.color.b * lit), 1};
            }
    }
    return pixels;
}

}  // namespace

// Returns a square picture of the given side with straight alpha: colour is not multiplied by
// coverage.
engine::Picture IconArt::Draw(int side, Shape shape) {
    constexpr int kSamples = 4;  // per side of a pixel, for smooth edges
    // Render works on 16 samples per pixel, so memory grows quickly: a side of 512 means 2048 x
    // 2048 samples.
    const int n = side * kSamples;
    const Color sky = content::Tuning::Get().bands.front().background;
    // The full-bleed shape takes the smaller zoom, which leaves more room round the scene.
    const auto pixels = Render(n, shape == Shape::FullBleed ? 1.5f : 2.1f, sky);
    engine::Picture picture;
    picture.width = picture.height = side;
    picture.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
    // The rounded square's corner, in samples.
    const float radius = 0.22f * static_cast<float>(n);
    // Clamping finds the nearest point of the square inset by the radius; a sample counts if it is
    // within the radius of it. Only near the corners do both dx and dy differ from 0, so the
    // straight edges stay whole.
    auto inside = [&](int x, int y) {
        if (shape == Shape::FullBleed) return true;
        const float cx =
            std::clamp(static_cast<float>(x) + 0.5f, radius, static_cast<float>(n) - radius);
        const float cy =
            std::clamp(static_cast<float>(y) + 0.5f, radius, static_cast<float>(n) - radius);
        const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int X = x * kSamples + sx, Y = y * kSamples + sy;
                    if (!inside(X, Y)) continue;
                    const Rgba& p = pixels[static_cast<std::size_t>(Y * n + X)];
                    r += p.r;
                    g += p.g;
                    b += p.b;
                    a += 1;
                }
            auto* out = &picture.rgba[static_cast<std::size_t>(y * side + x) * 4];
            // Colour is averaged over the covered samples only, so an edge pixel keeps its full
            // colour and does not darken. Without coverage the pixel keeps its zeros, and the
            // division by a is avoided.
            if (a > 0) {
                out[0] = static_cast<std::uint8_t>(std::lround(255 * r / a));
                out[1] = static_cast<std::uint8_t>(std::lround(255 * g / a));
                out[2] = static_cast<std::uint8_t>(std::lround(255 * b / a));
            }
            // Coverage becomes alpha: 8 of 16 samples inside give 127.5, rounded to 128.
            out[3] = static_cast<std::uint8_t>(std::lround(255 * a / (kSamples * kSamples)));
        }
    return picture;
}

}  // namespace tools
