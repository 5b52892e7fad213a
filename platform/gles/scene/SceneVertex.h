#pragma once
#include <cstdint>

namespace platform {

// How the scene shader colours a vertex.
enum class SurfaceMode : std::uint8_t {
    Lit = 0,
    Unlit = 1,
    Rainbow = 2,
    SoftDisc = 3,  // particle billboard fading to its rim; uv spans -1..1
    SolidDisc = 4,
    LitTextured = 5,
};

// A world-space vertex of the per-frame streams (everything not drawn instanced).
struct SceneVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint8_t r, g, b, a;
    float u, v;
    float mode;
};

}  // namespace platform
