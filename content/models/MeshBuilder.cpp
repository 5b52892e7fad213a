/*
 * Collects simple solids into one mesh. Each shape appends its vertices and normals, then adds
 * triangles to the chosen submesh, so shapes can be chained in any order and share the same
 * buffers. Corners run counter-clockwise seen from outside, which the computed normals rely on.
 */
#include "content/models/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Quat;
using engine::Vec3;

// The number of submeshes is fixed here; a later shape that names an index past the end makes Tri
// throw.
MeshBuilder::MeshBuilder(std::string name, int submeshes)
    : mesh_(std::make_shared<engine::Mesh>()) {
    mesh_->name = std::move(name);
    mesh_->submeshes.resize(static_cast<std::size_t>(submeshes));
}

// Adds to both arrays together, so that one index serves position and normal alike.
std::uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(n);
    return static_cast<std::uint32_t>(mesh_->positions.size() - 1);
}

void MeshBuilder::Tri(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto& s = mesh_->submeshes.at(static_cast<std::size_t>(submesh));
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
}

// The normal comes from a, b and c, so those three must not lie on one line, and d should lie in
// their plane. Each quad has its own four vertices, which keeps the edges between faces sharp.
void MeshBuilder::Quad(int submesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Vec3 n = engine::Normalize(engine::Cross(b - a, c - a));
    auto ia = Vertex(a, n), ib = Vertex(b, n), ic = Vertex(c, n), id = Vertex(d, n);
    Tri(submesh, ia, ib, ic);
    Tri(submesh, ia, ic, id);
}

MeshBuilder& MeshBuilder::Sphere(Vec3 c, Vec3 r, int submesh, Quat rot, int detail) {
    // Without a given detail the largest radius decides: 0.2 * 40 = 8 rings and 16 sectors, held
    // between 5 and 10 rings.
    if (detail <= 0)
        detail = std::clamp(static_cast<int>(std::max({r.x, r.y, r.z}) * 40.0f), 5, 10);
    const int rings = detail, sectors = detail * 2;
    // Earlier shapes may already fill the buffers, so the indices below count from here.
    std::uint32_t base = static_cast<std::uint32_t>(mesh_->positions.size());
    for (int i = 0; i <= rings; ++i) {
        float v = engine::kPi * static_cast<float>(i) / static_cast<float>(rings);
        // Runs one past the last sector, so every ring repeats its first point at the seam and
        // holds sectors + 1 vertices.
        for (int j = 0; j <= sectors; ++j) {
            float u = 2 * engine::kPi * static_cast<float>(j) / static_cast<float>(sectors);
            Vec3 unit{std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u)};
            Vec3 p{unit.x * r.x, unit.y * r.y, unit.z * r.z};
            // Dividing by the radii keeps the normal square to the surface when they differ; for
            // that reason none may be zero.
            Vec3 n = engine::Normalize(Vec3{unit.x / r.x, unit.y / r.y, unit.z / r.z});
            Vertex(c + rot * p, rot * n);
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            // b lies one ring below a. With 16 sectors a ring has 17 vertices, so i = 1, j = 0
            // gives base + 17 and base + 34.
            std::uint32_t a = base + static_cast<std::uint32_t>(i * (sectors + 1) + j);
            std::uint32_t b = a + static_cast<std::uint32_t>(sectors + 1);
            Tri(submesh, a, b, a + 1);
            Tri(submesh, a + 1, b, b + 1);
        }
    return *this;
}

MeshBuilder& MeshBuilder::Box(Vec3 c, Vec3 s, int submesh, Quat rot) {
    Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return c + rot * Vec3{x * h.x, y * h.y, z * h.z}; };
    Quad(submesh, P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));      // top
    Quad(submesh, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));  // bottom
    Quad(submesh, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));      // +z
    Quad(submesh, P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));  // -z
    Quad(submesh, P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));      // +x
    Quad(submesh, P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));  // -x
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(Vec3 c, float rb, float rt, float height, int submesh, Quat rot,
                                   int sides) {
    float hy = height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
        float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        Vec3 b0 = c + rot * (d0 * rb + Vec3{0, -hy, 0}), b1 = c + rot * (d1 * rb + Vec3{0, -hy, 0});
        Vec3 t0 = c + rot * (d0 * rt + Vec3{0, hy, 0}), t1 = c + rot * (d1 * rt + Vec3{0, hy, 0});
        // Tilts the side normals for a taper: radii 1 and 0.5 over height 1 give 0.5, leaning
        // upwards. The lower limit avoids a division by zero for a flat shape.
        float slope = (rb - rt) / std::max(height, 1e-4f);
        Vec3 n0 = rot * engine::Normalize(d0 + Vec3{0, slope, 0});
        Vec3 n1 = rot * engine::Normalize(d1 + Vec3{0, slope, 0});
        auto i0 = Vertex(b0, n0), i1 = Vertex(b1, n1), i2 = Vertex(t1, n1), i3 = Vertex(t0, n0);
        Tri(submesh, i0, i1, i2);
        Tri(submesh, i0, i2, i3);
        Vec3 up = rot * Vec3{0, 1, 0};
        // The caps repeat the rim points with their own normals, or the light would blend round
        // the edge.
        auto ct = Vertex(c + rot * Vec3{0, hy, 0}, up), a = Vertex(t0, up), b = Vertex(t1, up);
        Tri(submesh, ct, a, b);
        auto cb = Vertex(c + rot * Vec3{0, -hy, 0}, -up), e = Vertex(b1, -up), f = Vertex(b0, -up);
        Tri(submesh, cb, e, f);
    }
    return *this;
}

MeshBuilder& MeshBuilder::RingSector(float inner, float outer, float startDeg, float sweepDeg,
                                     float hh, int top, int sides) {
    // One step for each full 7.5 degrees, but at least two: 30 degrees gives 4 steps, and 10
    // degrees gives 2.
    int steps = std::max(2, static_cast<int>(sweepDeg / 7.5f));
    // Angle 0 points along +z and grows towards +x.
    auto dir = [](float deg) {
        float a = deg * engine::kDeg2Rad;
        return Vec3{std::sin(a), 0, std::cos(a)};
    };
    Vec3 up{0, hh, 0};
    for (int i = 0; i < steps; ++i) {
        float a0 = startDeg + sweepDeg * static_cast<float>(i) / static_cast<float>(steps);
        float a1 = startDeg + sweepDeg * static_cast<float>(i + 1) / static_cast<float>(steps);
        Vec3 d0 = dir(a0), d1 = dir(a1);
        Quad(top, d0 * inner + up, d0 * outer + up, d1 * outer + up, d1 * inner + up);
        Quad(sides, d0 * inner - up, d1 * inner - up, d1 * outer - up, d0 * outer - up);
        Quad(sides, d0 * outer - up, d1 * outer - up, d1 * outer + up, d0 * outer + up);
        // No inner wall: the rings' inner edge lies on the pole, which hides it.
    }
    Vec3 s = dir(startDeg), e = dir(startDeg + sweepDeg);
    // These two faces close the cut ends and are added even for a full turn. Their corners run in
    // opposite orders so that both face away from the sector.
    Quad(sides, s * outer - up, s * outer + up, s * inner + up, s * inner - up);
    Quad(sides, e * inner - up, e * inner + up, e * outer + up, e * outer - up);
    return *this;
}

// Hands out the builder's own mesh and not a copy, so shapes added afterwards also appear in it.
std::shared_ptr<engine::Mesh> MeshBuilder::Build() { return mesh_; }

}  // namespace content
