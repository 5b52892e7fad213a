#include "engine/Collider.h"

#include "engine/Engine.h"
#include "engine/PhysicsWorld.h"
#include "engine/SceneObject.h"

namespace engine {

void Collider::Awake() { Engine::Get().physics().AddCollider(this); }
void Collider::OnDestroy() { Engine::Get().physics().RemoveCollider(this); }

float Collider::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    // March along the ray using the distance to the shape (sphere tracing); good enough for
    // picking.
    Vec3 d = Normalize(direction);
    float t = 0;
    for (int i = 0; i < 128 && t <= maxDistance; ++i) {
        Vec3 p = origin + d * t;
        float dist = Length(ClosestPoint(p) - p);
        if (dist < 1e-3f) return t;
        t += dist;
    }
    return -1;
}

}  // namespace engine
