/*
 * Turns forces into velocity changes and keeps the body listed in the physics world from Awake to
 * OnDestroy.
 */
#include "engine/RigidBody.h"

#include "engine/Engine.h"
#include "engine/PhysicsWorld.h"

namespace engine {

void RigidBody::SetKinematic(bool on) {
    if (on && !kinematic_) velocity = {};
    kinematic_ = on;
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (kinematic_ || mass <= 0) return;
    // With mass 2, a force of 10 adds 5 as Impulse, 10 as VelocityChange, and 5 times the fixed
    // step as Force.
    switch (mode) {
        case ForceMode::Impulse:
            velocity += force / mass;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
        case ForceMode::Force:
            velocity += force * static_cast<float>(Engine::kFixedDeltaTime) / mass;
            break;
    }
}

void RigidBody::Awake() { Engine::Get().physics().AddBody(this); }
void RigidBody::OnDestroy() { Engine::Get().physics().RemoveBody(this); }

}  // namespace engine
