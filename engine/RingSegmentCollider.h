#pragma once
#include "engine/Collider.h"

namespace engine {

// A slab shaped like a sector of an annulus about the local up axis. Angles are in degrees,
// measured about local up from local +Z towards local +X; the slab spans y in
// -halfHeight..halfHeight.
class RingSegmentCollider : public Collider {
  public:
    float innerRadius = 0.5f;
    float outerRadius = 2.0f;
    float startAngle = 0.0f;
    float sweepAngle = 45.0f;
    float halfHeight = 0.15f;

    Vec3 ClosestPoint(Vec3 worldPoint) const override;
    ColliderBounds Bounds() const override;
    // The same test in the collider's own space, for tests and tools.
    Vec3 ClosestPointLocal(Vec3 local) const;

  private:
    // Each body's step asks every segment for its bounds: keep the shape's part until a field
    // changes and the world part until the pose changes.
    struct BoundsCache {
        bool shaped = false;
        float inner, outer, start, sweep, half;
        Vec3 localCenter;
        float localRadius;
        std::uint64_t stamp = 0;
        ColliderBounds bounds;
    };
    mutable BoundsCache cache_{};
};

}  // namespace engine
