#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/PhysicsWorld.h"
#include "engine/RigidBody.h"
#include "engine/RingSegmentCollider.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"
#include "platform/headless/HeadlessSystem.h"

namespace {

engine::EngineConfig BenchConfig() {
    engine::EngineConfig c;
    c.os = std::make_shared<platform::HeadlessSystem>();
    c.memoryPrefs = true;
    return c;
}

class Idle : public engine::Component {
  public:
    void Update() override {}
};

// One 60 Hz frame with the given number of live components that each have an empty Update.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    engine::Engine e(BenchConfig());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        engine::SceneObject::Create("idle" + std::to_string(i))->AddComponent<Idle>();
    e.Step(1.0 / 60.0);  // starts them
    for (auto _ : state) e.Step(1.0 / 60.0);
    state.counters["components"] = static_cast<double>(e.componentCount());
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One physics step of a sphere resting on a tower of ten rings of ten segments each; with
// argument 1 the tower turns a little before each step, as it does while the player drags.
void BM_PhysicsStepSphereAmongSegments(benchmark::State& state) {
    const bool turning = state.range(0) != 0;
    engine::Engine e(BenchConfig());
    auto* tower = engine::SceneObject::Create("tower");
    for (int ring = 0; ring < 10; ++ring)
        for (int s = 0; s < 10; ++s) {
            auto* o = engine::SceneObject::Create("segment", tower);
            o->transform().SetLocalPosition({0, -2.0f * static_cast<float>(ring), 0});
            auto* c = o->AddComponent<engine::RingSegmentCollider>();
            c->innerRadius = 0.5f;
            c->outerRadius = 2.0f;
            c->startAngle = 36.0f * static_cast<float>(s);
            c->sweepAngle = 36.0f;
            c->halfHeight = 0.1f;
        }
    auto* ball = engine::SceneObject::Create("ball");
    ball->transform().SetPosition({0.4f, 1.0f, 1.2f});
    auto* body = ball->AddComponent<engine::RigidBody>();
    ball->AddComponent<engine::SphereCollider>()->radius = 0.25f;
    auto& physics = e.physics();
    for (int i = 0; i < 100; ++i) physics.Step(0.02f);  // let it come to rest
    const engine::Vec3 rest = ball->transform().position();
    float yaw = 0;
    for (auto _ : state) {
        // Back to the resting place each time: the seams between turning segments nudge it
        // sideways.
        ball->transform().SetPosition(rest);
        body->velocity = {};
        if (turning) tower->transform().SetLocalRotation(engine::Quat::Euler(0, yaw += 0.5f, 0));
        physics.Step(0.02f);
    }
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["height"] = ball->transform().position().y;
}
BENCHMARK(BM_PhysicsStepSphereAmongSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
