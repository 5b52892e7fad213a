/*
 * Runs the gameplay scene at one physics step per frame and compares the camera's position with a
 * path worked out by hand. On a step the camera closes a share of the gap to its goal: a fixed
 * offset in the menu, the character's position plus an offset during a run and on the death
 * screen. The shop skips the easing and holds its own view. LoadGameplay has to come before any
 * use of the camera, and withPlayer before LoadGameplay.
 */
#include <gtest/gtest.h>

#include "GameplayFixture.h"

namespace game_test {
namespace {

using engine::Vec3;
using game::GameState;

constexpr double kStep =
    engine::Engine::kFixedDeltaTime;  // one frame of this length runs one physics step

void ExpectAt(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class CameraMovementTest : public GameplayFixture {
  protected:
    Vec3 Position() { return camera->transform()->position(); }
    void Place(Vec3 p) { camera->transform()->SetPosition(p); }
};

TEST_F(CameraMovementTest, PicksUpTheCharacterWithoutMovingThatStep) {
    LoadGameplay();
    camera->menu_offset = {0, 8, -16};
    camera->target.reset();
    Place({1, 2, 3});
    Frame(kStep);
    EXPECT_EQ(camera->target.get(), Player().transform());
    ExpectAt(Position(), {1, 2, 3});
    Frame(kStep);
    ExpectAt(Position(), Vec3{1, 2, 3} + (Vec3{0, 8, -16} - Vec3{1, 2, 3}) * 0.125f);
}

TEST_F(CameraMovementTest, MenuBlendClosesTheClampedShareOfTheGapPerPhysicsStep) {
    // The share is the smoothness held to 0..1: 2 lands on the goal in one step and -1 does not
    // move at all.
    const struct {
        float smoothness, share;
    } cases[] = {{0.125f, 0.125f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    const Vec3 goal{0, 8, -16};
    LoadGameplay();
    Frame(kStep);
    camera->menu_offset = goal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smoothness);
        camera->smoothness = c.smoothness;
        Place({0, 0, 0});
        Frame(kStep);
        ExpectAt(Position(), goal * c.share);
        Frame(2 * kStep);  // two steps in one frame: the speed follows the step rate
        // Three steps have run since Place, so the gap left is (1 - share) cubed: for 0.125 that
        // is about 0.67, which puts y at 8 * 0.33 = 2.64.
        const float left = (1 - c.share) * (1 - c.share) * (1 - c.share);
        ExpectAt(Position(), goal * (1 - left));
    }
}

TEST_F(CameraMovementTest, TrailsTheCharacterDuringARunAndOnTheDeathScreen) {
    LoadGameplay();
    camera->gameplay_offset = {0, 4, -10};
    Player().transform()->SetPosition({0, -12, 0});
    // The character's y of -12 plus the offset's 4 gives -8; one step from y 8 covers an eighth of
    // those 16 and ends at 6.
    const Vec3 goal{0, -8, -10};
    Frame(kStep);
    GM().PlayGame();
    for (GameState state : {GameState::Gameplay, GameState::Respawning}) {
        SCOPED_TRACE(static_cast<int>(state));
        if (state == GameState::Respawning) Die(1);
        Place({0, 8, -16});
        Frame(kStep);
        ExpectAt(Position(), Vec3{0, 8, -16} + (goal - Vec3{0, 8, -16}) * 0.125f);
    }
}

TEST_F(CameraMovementTest, ShopViewAtOnceThenEasesBackToTheMenu) {
    const Vec3 shop{0, 3.25f, -8};
    const Vec3 menu{0, 8, -16};
    LoadGameplay();
    camera->menu_offset = menu;
    Frames(3, kStep);
    camera->OpenShop();
    EXPECT_EQ(GM().currentState, GameState::Shopping);
    ExpectAt(Position(), shop);
    Frames(3, kStep);
    ExpectAt(Position(), shop);

    camera->CloseShop();
    Frame(kStep);
    ExpectAt(Position(), shop + (menu - shop) * 0.125f);
}

TEST_F(CameraMovementTest, StaysWhereItIsWithoutACharacter) {
    withPlayer = false;
    LoadGameplay();
    camera->menu_offset = {0, 8, -16};
    Place({1, 2, 3});
    Frames(3, kStep);
    ExpectAt(Position(), {1, 2, 3});
}

}  // namespace
}  // namespace game_test
