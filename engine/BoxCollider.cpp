/*
 * Answers distance and bounds queries for a box that follows its object's transform.
 */
#include "engine/BoxCollider.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace engine {

Vec3 BoxCollider::ClosestPoint(Vec3 p) const {
    const Transform* t = transform();
    Vec3 l = t->InverseTransformPoint(p) - center;
    Vec3 h = size * 0.5f;
    Vec3 c{std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z)};
    return t->TransformPoint(c + center);
}

ColliderBounds BoxCollider::Bounds() const {
    const Transform* t = transform();
    // Half the scaled diagonal: a unit box at scale 2 gets a radius of about 1.73.
    Vec3 s = Scale(size, t->lossyScale()) * 0.5f;
    return {t->TransformPoint(center), Length(s)};
}

}  // namespace engine
