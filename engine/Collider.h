#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace engine {

// A collider's shape as the physics step sees it in world space for one step.
struct ColliderBounds {
    Vec3 center;
    float radius = 0;  // bounding sphere
};

// Base of every collider. A disabled collider (or one on an inactive object) is ignored.
class Collider : public Component {
  public:
    bool isTrigger = false;

    void Awake() override;
    void OnDestroy() override;

    // Closest point of the shape (solid, including its inside) to a world point.
    virtual Vec3 ClosestPoint(Vec3 worldPoint) const = 0;
    virtual ColliderBounds Bounds() const = 0;
    // Distance along a ray to the surface, or a negative value when missed.
    virtual float Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;
    // Inline: the physics step asks every collider, every step.
    bool Participates() const { return enabled() && gameObject()->activeInHierarchy(); }
    std::size_t physicsIndex = static_cast<std::size_t>(-1);
};

}  // namespace engine
