/*
 * Sets up a small physics demo in which a ball bounces on a slowly turning ring. Seven solid
 * segments leave one gap with a trigger under it; hitting a segment throws the ball up again, and
 * falling through the gap puts it back at the start. Build creates the whole scene and is
 * registered under the name Demo.
 */
#include "content/scenes/DemoScene.h"

#include <string>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/RigidBody.h"
#include "engine/RingSegmentCollider.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"

namespace content {

namespace {

// Needs a RigidBody on the same object: Start looks it up once and each collision uses the stored
// pointer.
class DemoBall : public engine::Component {
  public:
    void Start() override { body_ = GetComponent<engine::RigidBody>(); }
    void OnCollisionEnter(const engine::Collision& c) override {
        ++bounces;
        // A collision may come without contact points, so the first one is read only if it exists.
        auto p = c.contacts.empty() ? engine::Vec3{} : c.contacts[0].point;
        engine::EngineLog::Log("Ball hit " + c.gameObject->name() + " at y=" + std::to_string(p.y));
        // Clearing the velocity before the impulse makes each bounce equally strong, however fast
        // the ball was falling.
        body_->velocity = {};
        body_->AddForce({0, 6, 0}, engine::ForceMode::Impulse);
    }
    // Only the position is reset; the velocity is left alone until the next collision clears it.
    void OnTriggerEnter(engine::Collider& other) override {
        engine::EngineLog::Log("Ball passed " + other.gameObject()->name());
        // Below the ring: start again from the top.
        transform()->SetPosition({0, 3, 1.5f});
    }
    int bounces = 0;

  private:
    engine::RigidBody* body_ = nullptr;
};

class DemoSpin : public engine::Component {
  public:
    void Update() override {
        // Scaling by the frame time keeps the speed at 40 degrees per second at any frame rate, so
        // a full turn takes 9 seconds.
        transform()->Rotate(engine::Vec3::up(),
                            40.0f * static_cast<float>(engine::Engine::Get().deltaTime()));
    }
};

void Build() {
    using namespace engine;
    auto* cam = SceneObject::Create("Main Camera");
    cam->transform().SetPosition({0, 4, -8});
    cam->transform().SetRotation(Quat::Euler(20, 0, 0));
    cam->AddComponent<Camera>();

    auto* ring = SceneObject::Create("Ring");
    ring->AddComponent<DemoSpin>();
    // Each segment covers 45 degrees, so the seven run from 0 to 315 and leave the last 45 open.
    for (int i = 0; i < 7; ++i) {
        auto* seg = SceneObject::Create("Segment" + std::to_string(i), ring);
        auto* col = seg->AddComponent<RingSegmentCollider>();
        col->innerRadius = 0.6f;
        col->outerRadius = 2.2f;
        col->startAngle = static_cast<float>(i) * 45.0f;
        col->sweepAngle = 45.0f;
    }
    // As a child of the ring the trigger turns with it and stays under the gap, filling the same
    // 315 to 360 degrees.
    auto* gap = SceneObject::Create("GapTrigger", ring);
    gap->transform().SetLocalPosition({0, -0.6f, 0});
    auto* trig = gap->AddComponent<RingSegmentCollider>();
    trig->isTrigger = true;
    trig->innerRadius = 0.6f;
    trig->outerRadius = 2.2f;
    trig->startAngle = 315.0f;
    trig->sweepAngle = 45.0f;

    auto* ball = SceneObject::Create("Ball");
    // A distance of 1.5 from the axis lies between the ring's radii of 0.6 and 2.2, so the ball
    // drops onto the segments or through the gap.
    ball->transform().SetPosition({0, 3, 1.5f});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    ball->AddComponent<RigidBody>();
    ball->AddComponent<DemoBall>();
}

}  // namespace

void RegisterDemoScene() { engine::Engine::Get().scenes().Register("Demo", Build); }

}  // namespace content
