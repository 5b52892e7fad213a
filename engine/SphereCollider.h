/*
 * A sphere set by a center and radius in the object's local space, answering collider queries in
 * world space.
 */
#pragma once
#include "engine/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  public:
    Vec3 center;
    float radius = 0.5f;

    Vec3 WorldCenter() const;
    float WorldRadius() const;
    Vec3 ClosestPoint(Vec3 worldPoint) const override;
    ColliderBounds Bounds() const override;
};

}  // namespace engine
