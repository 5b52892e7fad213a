/*
 * Builds and combines the camera and projection matrices. They act on column vectors, so in a
 * product the right-hand matrix applies first: Perspective * View takes a world point to clip
 * space.
 */
#include "platform/gles/gl/Mat4.h"

#include <cmath>

namespace platform {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

engine::Vec3 Mat4::TransformPoint(engine::Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // With w at almost 0 the division would blow up, so the point is returned undivided.
    if (std::abs(w) < 1e-12f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovYDegrees * 0.5f * engine::kDeg2Rad);
    r.m[0] = t / aspect;
    r.m[5] = t;
    // View-space z grows away from the camera, so w = +z and no handedness flip is needed.
    r.at(2, 2) = (f + n) / (f - n);
    // With n = 1 and f = 3 these terms are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 /
    // 3 = 1. n and f must differ.
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = 1.0f;
    r.at(3, 3) = 0.0f;
    return r;
}

// Undoes the camera's placement: the columns are the world axes turned by the inverse rotation,
// and the last is the negated position turned likewise.
Mat4 Mat4::View(engine::Vec3 position, engine::Quat rotation) {
    engine::Quat inv = rotation.Inverse();
    engine::Vec3 x = inv * engine::Vec3{1, 0, 0};
    engine::Vec3 y = inv * engine::Vec3{0, 1, 0};
    engine::Vec3 z = inv * engine::Vec3{0, 0, 1};
    engine::Vec3 t = inv * (-position);
    Mat4 r;
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
    return r;
}

// Maps l..r and b..t to -1..1: with l = 0 and r = 800, x = 800 gives 2 - 1 = 1. Opposite edges
// must differ.
Mat4 Mat4::Ortho(float l, float r, float b, float t) {
    Mat4 o;
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[10] = -1.0f;
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    return o;
}

}  // namespace platform
