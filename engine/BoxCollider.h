#pragma once
#include "engine/Collider.h"

namespace engine {

// An oriented box in the object's local space.
class BoxCollider : public Collider {
  public:
    Vec3 center;
    Vec3 size{1, 1, 1};

    Vec3 ClosestPoint(Vec3 worldPoint) const override;
    ColliderBounds Bounds() const override;
};

}  // namespace engine
