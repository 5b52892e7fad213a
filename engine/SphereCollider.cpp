/*
 * Derives the world-space sphere from the transform on each call, so queries follow the object as
 * it moves, turns or scales.
 */
#include "engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace engine {

Vec3 SphereCollider::WorldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::WorldRadius() const {
    Vec3 s = transform()->lossyScale();
    // The largest axis wins, sign ignored: radius 0.5 under scale (1, -3, 2) gives 1.5.
    return radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

Vec3 SphereCollider::ClosestPoint(Vec3 p) const {
    Vec3 c = WorldCenter();
    Vec3 d = p - c;
    float len = Length(d);
    float r = WorldRadius();
    // Points inside come back unchanged, the center too, so len is not 0 in the division below.
    if (len <= r) return p;
    return c + d * (r / len);
}

ColliderBounds SphereCollider::Bounds() const { return {WorldCenter(), WorldRadius()}; }

}  // namespace engine
