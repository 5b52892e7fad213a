/*
 * Drops spheres onto a thin ring segment and checks what the physics step reports and where the
 * spheres end up. The fixture hangs the segment on a turned tower; each ball carries a recorder
 * that collects the callbacks while the tests run simulated time. Moving a ball back up does not
 * clear its recorder, so later counts include earlier touches. The last test calls the segment's
 * closest-point geometry directly, without running a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/PhysicsWorld.h"
#include "engine/RigidBody.h"
#include "engine/RingSegmentCollider.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Sits on the object whose contacts are of interest and keeps what the callbacks deliver, so a
// test can look at it after the run. hits and heightAtHit grow together, so one index refers to
// the same touch in both.
class Recorder : public Component {
  public:
    std::vector<Collision> hits;
    std::vector<float> heightAtHit;
    std::vector<Collider*> triggers;
    void OnCollisionEnter(const Collision& c) override {
        // The collision is copied, since the reference is only handed in for the call.
        hits.push_back(c);
        heightAtHit.push_back(transform()->position().y);
    }
    // Keeps the address only; the tests use it to identify the collider.
    void OnTriggerEnter(Collider& c) override { triggers.push_back(&c); }
};

// Plain pointers to one object and its components. Nothing is owned here, so a Ball must not be
// used after its object is destroyed.
struct Ball {
    SceneObject* object;
    RigidBody* body;
    SphereCollider* sphere;
    Recorder* recorder;
};

constexpr float kRadius = 0.25f;
constexpr float kHalfHeight = 0.1f;

// A quarter-ring segment on a turned tower, as the game builds them. The segment spans local angles
// 0..90°; with the tower turned by 90° its middle lies towards world (+X, -Z).
class PhysicsTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        // The base set-up goes first, because the objects below are created in the engine it
        // provides.
        EngineFixture::SetUp();
        tower_ = SceneObject::Create("tower");
        tower_->transform().SetPosition({0, 5, 0});
        tower_->transform().SetRotation(Quat::Euler(0, 90, 0));
        // The segment keeps its default local pose, so it shares the tower's centre and turn, and
        // its slab spans world heights 4.9 to 5.1.
        auto* o = SceneObject::Create("segment", tower_);
        segment_ = o->AddComponent<RingSegmentCollider>();
        segment_->innerRadius = 0.5f;
        segment_->outerRadius = 2.0f;
        segment_->startAngle = 0;
        segment_->sweepAngle = 90;
        segment_->halfHeight = kHalfHeight;
    }

    // Above the middle of the segment; the segment's top is at world y 5.1.
    static Vec3 Above(float y) { return {1.25f * std::sqrt(0.5f), y, -1.25f * std::sqrt(0.5f)}; }
    // A resting ball has its centre one radius above this, at 5.35.
    static constexpr float kTop = 5.0f + kHalfHeight;

    Ball AddBall(Vec3 position) {
        auto* o = SceneObject::Create("ball");
        o->transform().SetPosition(position);
        // Braces evaluate their entries from left to right, so the components are added in the
        // order written here.
        Ball b{o, o->AddComponent<RigidBody>(), o->AddComponent<SphereCollider>(),
               o->AddComponent<Recorder>()};
        b.sphere->radius = kRadius;
        return b;
    }
    static void Reset(Ball& b, Vec3 position) {
        b.object->transform().SetPosition(position);
        // Without this the ball would start its next fall with the speed of the last one. The
        // recorder is left alone.
        b.body->velocity = {};
    }

    SceneObject* tower_ = nullptr;
    RingSegmentCollider* segment_ = nullptr;
};

TEST_F(PhysicsTest, FallingSphereTouchesOnceWithAContactOnTopAndRestsThere) {
    Ball ball = AddBall(Above(7));
    RunSeconds(2);
    ASSERT_EQ(ball.recorder->hits.size(), 1u);
    const Collision& hit = ball.recorder->hits[0];
    EXPECT_EQ(hit.collider, segment_);
    EXPECT_EQ(hit.gameObject, segment_->gameObject());
    ASSERT_EQ(hit.contacts.size(), 1u);
    Vec3 p = hit.contacts[0].point;
    EXPECT_NEAR(p.y, kTop, 1e-3);
    EXPECT_NEAR(p.x, Above(0).x, 1e-3);
    EXPECT_NEAR(p.z, Above(0).z, 1e-3);
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-4);
    // Reported after the penetration was resolved.
    EXPECT_GE(ball.recorder->heightAtHit[0], kTop + kRadius - 1e-3f);

    Vec3 rest = ball.object->transform().position();
    EXPECT_NEAR(rest.y, kTop + kRadius, 2e-3);
    EXPECT_NEAR(rest.x, Above(0).x, 1e-4);
    EXPECT_NEAR(ball.body->velocity.y, 0.0f, 1e-3);
    // A ball lying still keeps touching the segment, yet only the first contact may be reported;
    // another second of rest must add no hit.
    RunSeconds(1);
    EXPECT_EQ(ball.recorder->hits.size(), 1u);

    // Leaving and coming back is a new touch.
    Reset(ball, Above(7));
    RunSeconds(2);
    EXPECT_EQ(ball.recorder->hits.size(), 2u);
}

TEST_F(PhysicsTest, SegmentIsMetWhereItIsNowAfterItsTowerMoves) {
    // The tower starts 10 units aside and returns while the ball is still above the segment's
    // height. The ball is caught only if the step uses the segment's current pose.
    tower_->transform().SetPosition({10, 5, 0});
    Ball ball = AddBall(Above(7));
    RunSeconds(0.2);
    tower_->transform().SetPosition({0, 5, 0});
    RunSeconds(1.5);
    ASSERT_EQ(ball.recorder->hits.size(), 1u);
    EXPECT_NEAR(ball.object->transform().position().y, kTop + kRadius, 2e-3);

    // Turned half round, the segment no longer lies under the ball.
    tower_->transform().SetRotation(Quat::Euler(0, 270, 0));
    RunSeconds(1.5);
    EXPECT_EQ(ball.recorder->hits.size(), 1u);
    EXPECT_LT(ball.object->transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, SwitchedOffColliderIsIgnored) {
    const std::vector<std::pair<const char*, std::function<void(RingSegmentCollider*)>>> cases = {
        {"collider disabled", [](RingSegmentCollider* c) { c->SetEnabled(false); }},
        {"object inactive", [](RingSegmentCollider* c) { c->gameObject()->SetActive(false); }},
        {"parent inactive",
         [](RingSegmentCollider* c) { c->transform()->parent()->gameObject()->SetActive(false); }},
    };
    for (auto& [name, switchOff] : cases) {
        SCOPED_TRACE(name);
        Ball ball = AddBall(Above(7));
        switchOff(segment_);
        RunSeconds(1.5);
        EXPECT_TRUE(ball.recorder->hits.empty());
        EXPECT_LT(ball.object->transform().position().y, 0.0f);
        SceneObject::Destroy(ball.object);
        // The segment is shared by all the cases, so all three switches are turned back on,
        // whichever one was used.
        segment_->SetEnabled(true);
        segment_->gameObject()->SetActive(true);
        tower_->SetActive(true);
        Frame();
    }
}

// The step keeps its list of the colliders that take part; switching one under a resting ball must
// still drop it at the next step, and switching it back must catch the next fall.
TEST_F(PhysicsTest, ColliderSwitchedUnderARestingBallLetsItFallAndSwitchedBackCatchesAgain) {
    const std::vector<std::pair<const char*, std::function<void(RingSegmentCollider*, bool)>>>
        cases = {
            {"collider", [](RingSegmentCollider* c, bool on) { c->SetEnabled(on); }},
            {"object", [](RingSegmentCollider* c, bool on) { c->gameObject()->SetActive(on); }},
            {"parent", [](RingSegmentCollider* c,
                          bool on) { c->transform()->parent()->gameObject()->SetActive(on); }},
        };
    for (auto& [name, turn] : cases) {
        SCOPED_TRACE(name);
        Ball ball = AddBall(Above(6));
        RunSeconds(1.5);
        ASSERT_EQ(ball.recorder->hits.size(), 1u);
        ASSERT_NEAR(ball.object->transform().position().y, kTop + kRadius, 2e-3);
        // Nothing about the ball itself changes here, so the step has to notice the switch on its
        // own and let a resting ball fall.
        turn(segment_, false);
        RunSeconds(1.5);
        EXPECT_LT(ball.object->transform().position().y, 0.0f);
        // The segment is back before the ball is lifted, so the second fall meets it; the two hits
        // expected below are the first landing and this one.
        turn(segment_, true);
        Reset(ball, Above(6));
        RunSeconds(1.5);
        EXPECT_EQ(ball.recorder->hits.size(), 2u);
        EXPECT_NEAR(ball.object->transform().position().y, kTop + kRadius, 2e-3);
        SceneObject::Destroy(ball.object);
        Frame();
    }
}

TEST_F(PhysicsTest, TriggerReportsOnceForEachEntryAndDoesNotStop) {
    segment_->isTrigger = true;
    // A second recorder on the segment shows that both sides of a trigger contact are told, each
    // about the other's collider.
    auto* segmentSide = segment_->gameObject()->AddComponent<Recorder>();
    Ball ball = AddBall(Above(7));
    RunSeconds(1.5);
    EXPECT_TRUE(ball.recorder->hits.empty());
    EXPECT_EQ(ball.recorder->triggers, std::vector<Collider*>{segment_});
    EXPECT_EQ(segmentSide->triggers, std::vector<Collider*>{ball.sphere});
    EXPECT_LT(ball.object->transform().position().y, 0.0f);

    Reset(ball, Above(7));
    RunSeconds(1.5);
    EXPECT_EQ(ball.recorder->triggers.size(), 2u);
}

TEST_F(PhysicsTest, FastSphereDoesNotTunnelThroughAThinSegment) {
    // At a step of 0.02 these speeds cover 0.8, 2.4 and 8 units, more than the 0.7 of slab plus
    // ball. At 120 the centre would go from 1.2 above its contact height to 1.2 below it in the
    // third step, overlapping the slab at neither end, so checking end positions alone would miss
    // the hit.
    for (float speed : {40.0f, 120.0f, 400.0f}) {
        SCOPED_TRACE(speed);
        // Start two and a half steps above the top.
        Ball ball = AddBall(Above(kTop + kRadius + speed * 0.05f));
        // Gravity would add to the speed and shift the point within a step at which the top is
        // reached.
        ball.body->useGravity = false;
        ball.body->velocity = {0, -speed, 0};
        RunSeconds(0.2, Engine::kFixedDeltaTime);
        ASSERT_EQ(ball.recorder->hits.size(), 1u);
        EXPECT_NEAR(ball.recorder->hits[0].contacts[0].point.y, kTop, 1e-3);
        EXPECT_NEAR(ball.object->transform().position().y, kTop + kRadius, 2e-3);
        SceneObject::Destroy(ball.object);
        Frame();
    }
}

TEST_F(PhysicsTest, KinematicBodyIsNotMovedAndIgnoresForces) {
    struct Case {
        ForceMode mode;
        Vec3 force;
        float dynamicGain;  // velocity change of a dynamic body of mass 2
    };
    // An impulse is divided by the mass, 10 / 2 = 5, while a velocity change ignores it. A force
    // also acts over the step: 100 / 2 * 0.02 = 1.
    const std::vector<Case> cases = {
        {ForceMode::Impulse, {0, 10, 0}, 5.0f},
        {ForceMode::VelocityChange, {0, 3, 0}, 3.0f},
        {ForceMode::Force, {0, 100, 0}, 1.0f},  // over one physics step
    };
    Ball kinematic = AddBall({10, 10, 10});
    kinematic.body->SetKinematic(true);
    // The velocity is set by hand to show that it is kept as it is, yet never moves the object.
    kinematic.body->velocity = {0, -4, 0};
    Ball dynamic = AddBall({-10, 10, -10});
    dynamic.body->mass = 2;
    for (const Case& c : cases) {
        float before = dynamic.body->velocity.y;
        kinematic.body->AddForce(c.force, c.mode);
        dynamic.body->AddForce(c.force, c.mode);
        EXPECT_FLOAT_EQ(kinematic.body->velocity.y, -4.0f);
        // No step runs between the call and this check, so AddForce has to change the velocity at
        // once, even in Force mode.
        EXPECT_NEAR(dynamic.body->velocity.y - before, c.dynamicGain, 1e-5);
    }
    RunSeconds(1);
    EXPECT_EQ(kinematic.object->transform().position(), (Vec3{10, 10, 10}));
    EXPECT_NE(dynamic.object->transform().position().y, 10.0f);
}

TEST(RingSegmentColliderTest, ClosestPointLocal) {
    // The collider belongs to no object here, so ClosestPointLocal has to work from these fields
    // alone.
    RingSegmentCollider seg;  // 0..90°: from +Z towards +X
    seg.innerRadius = 1;
    seg.outerRadius = 2;
    seg.startAngle = 0;
    seg.sweepAngle = 90;
    seg.halfHeight = 0.1f;
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec3 point;
        Vec3 closest;
    };
    // Height is clamped on its own, apart from the ring shape. In the hole, (0.3, 0.4) has length
    // 0.5 and is doubled to reach radius 1. The axis has no direction, so the start edge is used.
    // Behind the ring the nearer edge wins: from (-1, -2) the end edge is about 2.83 away and the
    // start edge about 3.16.
    const std::vector<Case> cases = {
        {"inside the slab", {1.5f * s, 0.05f, 1.5f * s}, {1.5f * s, 0.05f, 1.5f * s}},
        {"above", {0, 1, 1.5f}, {0, 0.1f, 1.5f}},
        {"below", {1.2f, -3, 0.5f}, {1.2f, -0.1f, 0.5f}},
        {"beyond the outer radius", {3 * s, 0, 3 * s}, {2 * s, 0, 2 * s}},
        {"in the hole", {0.3f, 0.05f, 0.4f}, {0.6f, 0.05f, 0.8f}},
        {"at the axis", {0, 0.5f, 0}, {0, 0.1f, 1}},
        {"before the start edge", {-0.5f, 0, 1.5f}, {0, 0, 1.5f}},
        {"past the end edge", {1.5f, 0.05f, -0.5f}, {1.5f, 0.05f, 0}},
        {"off the start edge beyond its end", {-1, 0.2f, 3}, {0, 0.1f, 2}},
        {"behind, nearer the end edge", {-1, 0, -2}, {1, 0, 0}},
        {"behind, nearer the start edge", {-2, 0, -1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 got = seg.ClosestPointLocal(c.point);
        EXPECT_NEAR(got.x, c.closest.x, 1e-5);
        EXPECT_NEAR(got.y, c.closest.y, 1e-5);
        EXPECT_NEAR(got.z, c.closest.z, 1e-5);
    }
}

}  // namespace
