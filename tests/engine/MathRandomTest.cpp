/*
 * Checks the random generator by drawing many values and comparing them with bounds or with a
 * second generator, and checks rotations and transforms against poses worked out by hand. The
 * transform tests build small parent chains through the engine fixture, change one link and read
 * the world pose at the far end. World poses are remembered between reads, so where a test reads
 * and where it changes something matters. Positions are compared per axis and angles on the
 * circle, through two shared helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(RandomGeneratorTest, IntRangeIncludesTheFirstBoundAndExcludesTheSecond) {
    struct Case {
        int first, second, lo, hi;
    };
    // The bounds may come in either order: from 85 towards -130 the excluded end is -130, so the
    // results span -129 to 85. Equal bounds give that one value rather than an empty range.
    const std::vector<Case> cases = {
        {0, 100, 0, 99}, {85, -130, -129, 85}, {-3, -1, -3, -2},
        {7, 8, 7, 7},    {5, 5, 5, 5},         {-4, -4, -4, -4},
    };
    // The fixed seed makes the run repeatable. The widest case has 215 values, so 20000 draws all
    // but surely hit both ends.
    RandomGenerator random(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.first << ", " << c.second << ")");
        // The extremes start crossed over, so a wide range passes only if both end values were
        // really drawn. For a single-value range such as 7 to 8 they already equal the expected
        // result, and the outside flag does the checking.
        int lo = c.hi, hi = c.lo;
        bool outside = false;
        for (int i = 0; i < 20000; ++i) {
            int v = random.Range(c.first, c.second);
            outside |= v < c.lo || v > c.hi;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_FALSE(outside);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(RandomGeneratorTest, SameSeedGivesTheSameSequence) {
    // Whole numbers, ranged floats and value() are interleaved, so a kind of draw that did not
    // follow the seed would show. Whole numbers up to 1000 are exact as floats, which lets the
    // sequences be compared with plain equality.
    auto draw = [](RandomGenerator& r) {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(r.Range(0, 1000)));
            out.push_back(r.Range(-1.0f, 1.0f));
            out.push_back(r.value());
        }
        return out;
    };
    RandomGenerator a(42), b(42), c(43);
    auto first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    // Generator a has already made 150 draws here, so reseeding must discard that progress.
    a.InitState(42);
    EXPECT_EQ(first, draw(a));
}

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

// Angles compared on the circle: 359.99 and -0.01 are the same turn.
void ExpectSameAngle(float got, float want) {
    // fmod keeps the sign of the difference, leaving d between -360 and 360; the next two lines
    // fold it into half a turn either way. For 0 against 359.9999, d is -359.9999 and becomes
    // 0.0001.
    float d = std::fmod(got - want, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    EXPECT_NEAR(d, 0.0f, 1e-3) << got << " vs " << want;
}

using TransformTest = testing_support::EngineFixture;

TEST_F(TransformTest, WorldPoseFollowsTheParentChain) {
    // A yaw of 90° turns +Z into +X and +X into -Z.
    auto* base = SceneObject::Create("base");
    base->transform().SetPosition({1, 0, 0});
    base->transform().SetRotation(Quat::Euler(0, 90, 0));
    auto* arm = SceneObject::Create("arm", base);
    arm->transform().SetLocalPosition({0, 0, 2});
    arm->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    auto* hand = SceneObject::Create("hand", arm);
    hand->transform().SetLocalPosition({1, 0, 0});

    // The arm's offset of 2 along Z is turned into X by the base: 1 + 2 = 3. The two yaws add up
    // to 180°, so the hand's offset of 1 along X points backwards and gives 3 - 1 = 2.
    ExpectNear(arm->transform().position(), {3, 0, 0});
    ExpectNear(hand->transform().position(), {2, 0, 0});
    ExpectSameAngle(hand->transform().rotation().YawDegrees(), 180);

    // Moving or turning an ancestor moves what hangs below it.
    base->transform().SetPosition({1, 5, 0});
    ExpectNear(hand->transform().position(), {2, 5, 0});
    base->transform().SetRotation(Quat::Identity());
    // With the base unturned the arm sits at (1, 5, 2) and has only its own 90°, which turns the
    // hand's X offset into -Z, hence z = 2 - 1.
    ExpectNear(hand->transform().position(), {1, 5, 1});
    ExpectNear(hand->transform().InverseTransformPoint({1, 5, 1}), {0, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOnlyWhenAsked) {
    auto* dock = SceneObject::Create("dock");
    dock->transform().SetPosition({10, 0, 0});
    dock->transform().SetRotation(Quat::Euler(0, 90, 0));
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keep world" : "keep local");
        auto* item = SceneObject::Create("item");
        // The item has no parent yet, so these values are its local and its world pose at once;
        // SetParent decides which of the two survives.
        item->transform().SetPosition({2, 5, 0});
        item->transform().SetRotation(Quat::Euler(0, 30, 0));
        item->transform().SetParent(&dock->transform(), keepWorld);
        if (keepWorld) {
            ExpectNear(item->transform().position(), {2, 5, 0});
            ExpectSameAngle(item->transform().rotation().YawDegrees(), 30);
            // Seen from the dock the item is 8 units back along world X, which is the dock's local
            // Z, and 30° - 90° leaves -60°.
            ExpectNear(item->transform().localPosition(), {0, 5, -8});
            ExpectSameAngle(item->transform().localEulerAngles().y, -60);
        } else {
            ExpectNear(item->transform().localPosition(), {2, 5, 0});
            // The kept local X offset of 2 runs along world -Z under the turned dock, and the yaws
            // add up to 120°.
            ExpectNear(item->transform().position(), {10, 5, -2});
            ExpectSameAngle(item->transform().rotation().YawDegrees(), 120);
        }
        EXPECT_EQ(item->transform().parent(), &dock->transform());
    }
}

// Poses are kept between changes: after each kind of change above a pose that was read, it is
// what a chain built afresh, never read before, gives.
TEST_F(TransformTest, KeptPosesFollowEveryChangeAboveThem) {
    struct Chain {
        SceneObject *base, *arm, *hand, *dock;
    };
    auto build = [] {
        Chain c{SceneObject::Create("base"), nullptr, nullptr, SceneObject::Create("dock")};
        c.arm = SceneObject::Create("arm", c.base);
        c.hand = SceneObject::Create("hand", c.arm);
        c.base->transform().SetPosition({1, 2, 3});
        c.arm->transform().SetLocalPosition({0, 0, 2});
        c.hand->transform().SetLocalPosition({1, 0, 0});
        c.dock->transform().SetPosition({-4, 0, 1});
        c.dock->transform().SetRotation(Quat::Euler(0, 45, 0));
        return c;
    };
    const std::vector<std::pair<const char*, std::function<void(const Chain&)>>> changes = {
        {"root moved",
         [](const Chain& c) {
             c.base->transform().SetPosition({5, 0, 0});
         }},
        {"root turned",
         [](const Chain& c) { c.base->transform().SetRotation(Quat::Euler(0, 90, 0)); }},
        {"middle turned",
         [](const Chain& c) { c.arm->transform().SetLocalRotation(Quat::Euler(30, 0, 0)); }},
        {"middle scaled",
         [](const Chain& c) {
             c.arm->transform().SetLocalScale({2, 2, 2});
         }},
        {"middle moved to another parent",
         [](const Chain& c) { c.arm->transform().SetParent(&c.dock->transform()); }},
        {"new parent moved after the move",
         [](const Chain& c) {
             c.arm->transform().SetParent(&c.dock->transform());
             // The result is dropped on purpose: reading makes the hand remember a pose under the
             // new parent, which the dock's move must then outdate.
             c.hand->transform().position();
             c.dock->transform().SetPosition({0, 7, 0});
         }},
    };
    for (auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Chain kept = build();
        // Read everything, so every pose is kept, then change and read again.
        for (auto* o : {kept.base, kept.arm, kept.hand}) o->transform().position();
        change(kept);
        Chain fresh = build();
        change(fresh);
        ExpectNear(kept.hand->transform().position(), fresh.hand->transform().position());
        // Position alone would miss some changes. Pitching the arm by 30° turns about X, the very
        // axis the hand's offset lies on, so the hand stays put and only a point off that axis
        // reveals the turn.
        ExpectNear(kept.hand->transform().TransformPoint({0, 1, 0}),
                   fresh.hand->transform().TransformPoint({0, 1, 0}));
        ExpectNear(kept.hand->transform().lossyScale(), fresh.hand->transform().lossyScale());
        for (auto* o : {kept.base, kept.dock, fresh.base, fresh.dock}) SceneObject::Destroy(o);
        Frame();
    }
}

// Setting the value a transform holds keeps its poses; a value that differs only in the sign of a
// zero is a change, since later arithmetic can tell the two apart.
TEST_F(TransformTest, OnlyAnUnchangedValueKeepsThePose) {
    auto* o = SceneObject::Create("o");
    auto* kid = SceneObject::Create("kid", o);
    kid->transform().SetLocalPosition({0, 1, 0});
    o->transform().SetLocalPosition({0, 2, 0});
    ExpectNear(kid->transform().position(), {0, 3, 0});
    o->transform().SetLocalPosition({0, 2, 0});
    ExpectNear(kid->transform().position(), {0, 3, 0});
    // 0.0f == -0.0f is true, so an ordinary equality test would take this for no change; signbit
    // is what tells the two apart.
    o->transform().SetLocalPosition({-0.0f, 2, 0});
    EXPECT_TRUE(std::signbit(o->transform().position().x));
    o->transform().SetLocalScale({1, -0.0f, 1});
    EXPECT_TRUE(std::signbit(o->transform().lossyScale().y));
    o->transform().SetLocalRotation({-0.0f, 0, 0, 1});
    EXPECT_TRUE(std::signbit(o->transform().rotation().x));
    // The kid's offset of 1 is doubled and added to the parent's height of 2, giving 4.
    o->transform().SetLocalScale({1, 2, 1});
    ExpectNear(kid->transform().position(), {0, 4, 0});
}

TEST(QuatTest, EulerAnglesRoundTrip) {
    for (float yaw : {0.0f, 30.0f, 90.0f, 179.0f, 180.0f, 270.0f, -45.0f, 400.0f}) {
        SCOPED_TRACE(yaw);
        Vec3 e = Quat::Euler(0, yaw, 0).EulerAngles();
        ExpectSameAngle(e.x, 0);
        ExpectSameAngle(e.y, yaw);
        ExpectSameAngle(e.z, 0);
        // Angles come back within one turn: -45 as 315 and 400 as 40. ExpectSameAngle cannot see
        // this, so the range is checked separately.
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
        ExpectSameAngle(Quat::Euler(0, yaw, 0).YawDegrees(), yaw);
    }
    // Pitch, yaw and roll together give back the same turn.
    for (Vec3 e : {Vec3{30, 45, 60}, Vec3{-20, 100, 10}, Vec3{80, -150, -30}}) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        // Different angle triples can describe one turn, so the rotations are compared by their
        // effect. Three axes suffice, since every other vector is a combination of them.
        for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) ExpectNear(back * v, q * v);
    }
}

TEST_F(TransformTest, LocalEulerAnglesOfAYaw) {
    auto& t = SceneObject::Create("ring")->transform();
    for (float a : {0.0f, 15.0f, 135.0f, 225.0f, 359.0f, -90.0f}) {
        SCOPED_TRACE(a);
        // The same transform is reused, so each call must replace the previous angles: 135 after
        // 15 means 135, not 150.
        t.SetLocalEulerAngles({0, a, 0});
        Vec3 e = t.localEulerAngles();
        ExpectSameAngle(e.x, 0);
        ExpectSameAngle(e.y, a);
        ExpectSameAngle(e.z, 0);
        ExpectNear(t.TransformDirection({0, 0, 1}),
                   {std::sin(a * kDeg2Rad), 0, std::cos(a * kDeg2Rad)});
    }
}

}  // namespace
