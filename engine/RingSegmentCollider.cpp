/*
 * Answers two collision questions about a ring sector: which of its points is nearest, and which
 * sphere encloses it. Nearest points are worked out in local space, where the sector reduces to a
 * radius, an angle and a height, and are then taken back to world space. The sphere is cached in
 * two layers, a local one that depends on the shape fields and a world one that depends on the
 * pose.
 */
#include "engine/RingSegmentCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace engine {

namespace {
float WrapDegrees(float a) {
    // fmod keeps the sign of its input, so -30 stays -30 and needs a full turn added to become
    // 330.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}
}  // namespace

Vec3 RingSegmentCollider::ClosestPointLocal(Vec3 p) const {
    float y = std::clamp(p.y, -halfHeight, halfHeight);
    float r = std::sqrt(p.x * p.x + p.z * p.z);
    float angle = WrapDegrees(std::atan2(p.x, p.z) * kRad2Deg);
    // Measuring from the start edge lets a sector cross 0 degrees: with start 350 and sweep 45, a
    // point at 10 gives 20 and is inside.
    float rel = WrapDegrees(angle - startAngle);
    if (sweepAngle >= 360.0f || rel <= sweepAngle) {
        float rc = std::clamp(r, innerRadius, outerRadius);
        if (r < 1e-6f) {
            // At the axis: any direction inside the sector is as close; take its start edge.
            float a = startAngle * kDeg2Rad;
            return {std::sin(a) * rc, y, std::cos(a) * rc};
        }
        return {p.x / r * rc, y, p.z / r * rc};
    }
    // Outside the angular range: the nearest point lies on one of the two edge segments.
    auto onEdge = [&](float deg) {
        float a = deg * kDeg2Rad;
        Vec3 dir{std::sin(a), 0, std::cos(a)};
        // Projects the point on the edge's direction; one behind the axis projects below zero and
        // is clamped to innerRadius.
        float t = std::clamp(p.x * dir.x + p.z * dir.z, innerRadius, outerRadius);
        return Vec3{dir.x * t, y, dir.z * t};
    };
    Vec3 a = onEdge(startAngle);
    Vec3 b = onEdge(startAngle + sweepAngle);
    Vec3 da = a - p, db = b - p;
    return Dot(da, da) <= Dot(db, db) ? a : b;
}

Vec3 RingSegmentCollider::ClosestPoint(Vec3 p) const {
    const Transform* t = transform();
    return t->TransformPoint(ClosestPointLocal(t->InverseTransformPoint(p)));
}

ColliderBounds RingSegmentCollider::Bounds() const {
    if (!cache_.shaped || cache_.inner != innerRadius || cache_.outer != outerRadius ||
        cache_.start != startAngle || cache_.sweep != sweepAngle || cache_.half != halfHeight) {
        // Centre on the sector's middle radius and angle; radius covers the whole slab.
        float mid = (startAngle + sweepAngle * 0.5f) * kDeg2Rad;
        float rm = (innerRadius + outerRadius) * 0.5f;
        Vec3 c{std::sin(mid) * rm, 0, std::cos(mid) * rm};
        // The centre lies on the sector's line of symmetry, so measuring the corners at one end is
        // enough.
        float half = std::min(sweepAngle, 360.0f) * 0.5f * kDeg2Rad;
        // Farthest corner from c: outer radius at the sector's ends, or across the ring.
        float chord = sweepAngle >= 180.0f
                          ? outerRadius + rm
                          : std::max(Length(Vec3{std::sin(mid + half) * outerRadius, 0,
                                                 std::cos(mid + half) * outerRadius} -
                                            c),
                                     Length(Vec3{std::sin(mid + half) * innerRadius, 0,
                                                 std::cos(mid + half) * innerRadius} -
                                            c));
        chord = std::max(chord, outerRadius - rm);
        // The stamp returns to 0 so that the world part below is rebuilt for the new shape; this
        // relies on a pose's stamp not being 0.
        cache_ = {true,        innerRadius,
                  outerRadius, startAngle,
                  sweepAngle,  halfHeight,
                  c,           std::sqrt(chord * chord + halfHeight * halfHeight),
                  0,           {}};
    }
    const Transform::WorldPose w = transform()->worldPose();
    if (cache_.stamp != w.stamp) {
        // The largest axis scale keeps the sphere around the slab when the scale is uneven.
        float scale = std::max({std::abs(w.scale.x), std::abs(w.scale.y), std::abs(w.scale.z)});
        cache_.bounds = {w.TransformPoint(cache_.localCenter), cache_.localRadius * scale};
        cache_.stamp = w.stamp;
    }
    return cache_.bounds;
}

}  // namespace engine
