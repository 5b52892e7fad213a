#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

class RigidBody;
class Collider;
class SphereCollider;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    float distance = 0;
};

// Our small deterministic physics: dynamic spheres against static solids and triggers.
// Each step moves a body in sub-steps no longer than a quarter of its radius, so it cannot pass
// through a thin segment at any speed the game reaches.
class PhysicsWorld {
  public:
    Vec3 gravity{0, -9.81f, 0};
    static constexpr float kContactSkin = 0.02f;

    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);

    // Integrates every dynamic body, then delivers contact and trigger callbacks.
    void Step(float dt);

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) const;

    std::size_t colliderCount() const { return colliders_.size(); }

  private:
    struct BodyState {
        RigidBody* body;
        std::vector<Collider*> touching;     // solids in contact after the last step
        std::vector<Collider*> overlapping;  // triggers overlapped after the last step
    };
    struct Event {
        RigidBody* body;
        SphereCollider* sphere;
        Collider* other;
        bool trigger;
        Vec3 point;
        Vec3 normal;
    };
    void StepBody(BodyState& s, float dt, std::vector<Event>& events);
    // The colliders near the path of a sphere about `mid`, into candidates_.
    void GatherCandidates(const SphereCollider* sphere, const SceneObject* obj, Vec3 mid,
                          float reach);
    // One sub-step's meeting of a body's sphere at `pos` with one candidate: records touches and
    // overlaps, and pushes a dynamic body out of a solid.
    void MeetCandidate(const BodyState& s, SphereCollider* sphere, Collider* c, Vec3 startPos,
                       float r, bool dynamic, Vec3& pos);
    void Dispatch(const std::vector<Event>& events);

    std::vector<BodyState> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> candidates_;
    // Kept from step to step so that a step allocates nothing.
    std::vector<Event> events_;
    std::vector<Collider*> touching_, overlapping_;
    std::vector<Event> fresh_;
    // The colliders that take part, in the order of colliders_; most rings' layouts are hidden,
    // and looking at each of them every step was a tenth of a headless run.
    const std::vector<Collider*>& Participating();
    std::vector<Collider*> participating_;
    std::uint64_t participatingAt_ = 0;
    bool participatingStale_ = true;
};

}  // namespace engine
