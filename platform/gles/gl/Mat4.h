#pragma once
#include "engine/Math.h"

namespace platform {

// Column-major 4x4 matrix, laid out as GL expects.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    engine::Vec3 TransformPoint(engine::Vec3 p) const;

    // The engine's cameras look down their local +Z with +Y up; this maps their view space to
    // GL clip space (depth -1 at the near plane, +1 at the far plane).
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
    // World to camera space for a camera at `position` turned by `rotation`.
    static Mat4 View(engine::Vec3 position, engine::Quat rotation);
    static Mat4 Ortho(float left, float right, float bottom, float top);
};

}  // namespace platform
