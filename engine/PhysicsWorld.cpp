/*
 * Moves sphere bodies among solids and triggers and reports contacts that are new since the last
 * step. Step runs StepBody for each body, which gathers nearby colliders once, advances in
 * sub-steps through MeetCandidate and queues events; Dispatch calls the game only after all bodies
 * have moved. The world holds plain pointers it does not own, so bodies and colliders must be
 * removed before they die. The scratch lists are shared by all bodies and refilled for each.
 */
#include "engine/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"

namespace engine {

namespace {
template <typename T>
void EraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
bool Contains(const std::vector<Collider*>& v, Collider* c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}
}  // namespace

void PhysicsWorld::AddBody(RigidBody* b) { bodies_.push_back({b, {}, {}}); }

void PhysicsWorld::RemoveBody(RigidBody* b) {
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [b](const BodyState& s) { return s.body == b; }),
                  bodies_.end());
}

void PhysicsWorld::AddCollider(Collider* c) {
    // The collider remembers its slot, so RemoveCollider need not search for it.
    c->physicsIndex = colliders_.size();
    colliders_.push_back(c);
    participatingStale_ = true;
}

const std::vector<Collider*>& PhysicsWorld::Participating() {
    // Rebuilt only after a collider came or went, or when the global activity counter has moved
    // since the last build.
    if (participatingStale_ || participatingAt_ != Component::activityChanges()) {
        participating_.clear();
        for (Collider* c : colliders_)
            if (c->Participates()) participating_.push_back(c);
        participatingAt_ = Component::activityChanges();
        participatingStale_ = false;
    }
    return participating_;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    std::size_t i = c->physicsIndex;
    // Checking the slot's content makes removing a collider twice, or one never added, leave the
    // list alone.
    if (i < colliders_.size() && colliders_[i] == c) {
        // The last collider fills the gap, so removal changes the order in which contacts are
        // resolved. If c is itself the last, it gets its own index back here, which is why the
        // index is cleared afterwards.
        colliders_[i] = colliders_.back();
        colliders_[i]->physicsIndex = i;
        colliders_.pop_back();
    }
    c->physicsIndex = static_cast<std::size_t>(-1);
    participatingStale_ = true;
    // Forgetting the collider leaves no dangling pointer, and makes a later meeting count as new
    // if it is added again.
    for (auto& s : bodies_) {
        EraseValue(s.touching, c);
        EraseValue(s.overlapping, c);
    }
}

void PhysicsWorld::Step(float dt) {
    std::vector<Event> events;
    events.swap(events_);  // a callback that stepped the world again would get a list of its own
    events.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i) StepBody(bodies_[i], dt, events);
    Dispatch(events);
    events.clear();
    events_.swap(events);
}

void PhysicsWorld::GatherCandidates(const SphereCollider* sphere, const SceneObject* obj, Vec3 mid,
                                    float reach) {
    candidates_.clear();
    for (Collider* c : Participating()) {
        if (c == sphere || c->gameObject() == obj) continue;
        ColliderBounds bd = c->Bounds();
        float lim = bd.radius + reach;
        Vec3 d = bd.center - mid;
        // Compares squared distances of two bounding spheres, which saves a square root per
        // collider.
        if (Dot(d, d) <= lim * lim) candidates_.push_back(c);
    }
}

void PhysicsWorld::MeetCandidate(const BodyState& s, SphereCollider* sphere, Collider* c,
                                 Vec3 startPos, float r, bool dynamic, Vec3& pos) {
    RigidBody* b = s.body;
    std::vector<Collider*>& touching = touching_;
    std::vector<Collider*>& overlapping = overlapping_;
    std::vector<Event>& fresh = fresh_;
    Vec3 cp = c->ClosestPoint(pos);
    Vec3 d = pos - cp;
    float dist = Length(d);
    if (c->isTrigger) {
        // A trigger needs real overlap, without the skin. The body's own list holds the last
        // step's overlaps, so an event arises only on entering; the scratch list stops repeats
        // between sub-steps.
        if (dist < r && !Contains(overlapping, c)) {
            overlapping.push_back(c);
            if (!Contains(s.overlapping, c)) fresh.push_back({b, sphere, c, true, cp, {}});
        }
        return;
    }
    // A kinematic body is moved by code, not by contacts: it only meets triggers.
    if (!dynamic || dist >= r + kContactSkin) return;
    // With the centre on the closest point there is no direction to divide out, so the push goes
    // upwards.
    Vec3 n = dist > 1e-6f ? d / dist : Vec3::up();
    if (dynamic && dist < r) {
        // Pushes out by the depth and removes only the speed into the surface, so the body slides
        // without bouncing. With r 0.5, dist 0.4 and an upward normal, it rises 0.1 and velocity
        // (3, -2, 0) becomes (3, 0, 0).
        pos += n * (r - dist);
        float vn = Dot(b->velocity, n);
        if (vn < 0) b->velocity -= n * vn;
        // A slanted normal can push along a frozen axis, so that axis is put back after the push.
        if (b->freezePositionX) {
            pos.x = startPos.x;
            b->velocity.x = 0;
        }
        if (b->freezePositionZ) {
            pos.z = startPos.z;
            b->velocity.z = 0;
        }
    }
    // Also reached within the skin, where nothing is pushed: a resting body thus stays in contact
    // and does not report a new collision each step.
    if (!Contains(touching, c)) {
        touching.push_back(c);
        if (!Contains(s.touching, c)) fresh.push_back({b, sphere, c, false, cp, n});
    }
}

void PhysicsWorld::StepBody(BodyState& s, float dt, std::vector<Event>& events) {
    RigidBody* b = s.body;
    SceneObject* obj = b->gameObject();
    SphereCollider* sphere = obj->GetComponent<SphereCollider>();
    bool live = obj->activeInHierarchy() && sphere && sphere->Participates();
    if (!live) {
        // Forgotten while switched off, so contacts still there on return are reported as new.
        s.touching.clear();
        s.overlapping.clear();
        return;
    }
    float r = sphere->WorldRadius();
    Vec3 pos = sphere->WorldCenter();
    const bool dynamic = !b->isKinematic();
    // Gravity enters the velocity before the move, so this step already travels with it.
    if (dynamic && b->useGravity) b->velocity += gravity * dt;

    if (dynamic && b->freezePositionX) b->velocity.x = 0;
    if (dynamic && b->freezePositionZ) b->velocity.z = 0;
    const Vec3 startPos = pos;
    Vec3 disp = dynamic ? b->velocity * dt : Vec3{};
    float travel = Length(disp);
    Vec3 mid = pos + disp * 0.5f;
    // A ball around the midpoint that covers the straight path: a travel of 2 with radius 0.5
    // reaches 1 + 0.5 + 0.02 = 1.52.
    float reach = travel * 0.5f + r + kContactSkin;
    GatherCandidates(sphere, obj, mid, reach);

    // With radius 0.4 a sub-step is at most 0.1, so a travel of 0.35 takes 4. A body at rest still
    // gets one, to meet triggers, and the 1e-3 avoids dividing by a zero radius.
    int steps = std::max(1, static_cast<int>(std::ceil(travel / std::max(r * 0.25f, 1e-3f))));
    steps = std::min(steps, 256);
    float h = dt / static_cast<float>(steps);
    std::vector<Collider*>& touching = touching_;
    std::vector<Collider*>& overlapping = overlapping_;
    std::vector<Event>& fresh = fresh_;
    touching.clear();
    overlapping.clear();
    fresh.clear();
    for (int i = 0; i < steps; ++i) {
        // Velocity is read anew each time, so a hit in one sub-step redirects the rest.
        if (dynamic) pos += b->velocity * h;
        for (Collider* c : candidates_) MeetCandidate(s, sphere, c, startPos, r, dynamic, pos);
    }
    // The sphere's centre may lie off the object's origin, so that offset is taken away again.
    if (dynamic)
        obj->transform().SetPosition(pos - (sphere->WorldCenter() - obj->transform().position()));
    // Swapped, so each list keeps its room for the next step.
    s.touching.swap(touching);
    s.overlapping.swap(overlapping);
    events.insert(events.end(), fresh.begin(), fresh.end());
}

void PhysicsWorld::Dispatch(const std::vector<Event>& events) {
    auto& e = Engine::Get();
    for (const Event& ev : events) {
        // Anything may have been switched off by an earlier callback of this step.
        SceneObject* obj = ev.body->gameObject();
        if (ev.body->destroyed() || ev.other->destroyed() || !ev.other->Participates()) continue;
        if (ev.trigger) {
            // Collected before calling, since a callback may change the component list being
            // walked.
            std::vector<Component*> targets;
            for (auto& c : obj->components())
                if ((c->callbacks() & kHasTriggerEnter) && !c->destroyed())
                    targets.push_back(c.get());
            for (Component* c : targets)
                e.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*ev.other); });
            // Gathered after the body's side has run, so it reflects what those callbacks changed.
            std::vector<Component*> others;
            for (auto& c : ev.other->gameObject()->components())
                if ((c->callbacks() & kHasTriggerEnter) && !c->destroyed())
                    others.push_back(c.get());
            for (Component* c : others)
                if (!ev.sphere->destroyed())
                    e.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*ev.sphere); });
        } else {
            // For a solid, only the body's object is told, not the solid's.
            Collision col;
            col.collider = ev.other;
            col.gameObject = ev.other->gameObject();
            col.contacts.push_back({ev.point, ev.normal});
            std::vector<Component*> targets;
            for (auto& c : obj->components())
                if ((c->callbacks() & kHasCollisionEnter) && !c->destroyed())
                    targets.push_back(c.get());
            for (Component* c : targets)
                e.Guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
        }
    }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) const {
    bool found = false;
    Vec3 d = Normalize(direction);
    // Walks the full list, because a const method cannot refresh the cached one.
    for (Collider* c : colliders_) {
        if (!c->Participates()) continue;
        // Skip shapes the ray cannot come near.
        ColliderBounds bd = c->Bounds();
        Vec3 oc = bd.center - origin;
        float along = Dot(oc, d);
        Vec3 perp = oc - d * along;
        // Measures from the endless line, so shapes behind the origin pass and are left to their
        // own Raycast.
        if (Dot(perp, perp) > bd.radius * bd.radius) continue;
        float t = c->Raycast(origin, d, maxDistance);
        // A negative t means no hit; on equal distances the earlier collider stays. Without any
        // hit, the caller's hit is untouched.
        if (t >= 0 && (!found || t < hit.distance)) {
            found = true;
            hit = {c, origin + d * t, t};
        }
    }
    return found;
}

}  // namespace engine
