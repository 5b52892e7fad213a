// The tower in the real scene: its six rings, the drag that turns it, and ring recycling.
#include <cmath>
#include <set>

#include "SceneFixture.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/TrailRenderer.h"
#include "game/CameraMovement.h"

namespace game_test {
namespace {

class TowerTest : public SceneFixture {
  protected:
    float Yaw() { return Helix().transform()->rotation().YawDegrees(); }
    void Move(float x, int finger = 0) {
        E().input().FingerMove(finger, {x, 700});
        Frame();
    }
    void Down(float x, int finger = 0) {
        E().input().FingerDown(finger, {x, 700});
        Frame();
    }
    // Which pool the ring's one visible layout belongs to.
    std::string VisiblePool(game::PlatformController& pc) {
        std::string found;
        int visible = 0;
        for (auto* pool : {&pc.EasyPlatforms, &pc.RegularPlatforms, &pc.HardPlatforms})
            for (auto& l : *pool)
                if (l->activeSelf()) {
                    ++visible;
                    found = pool == &pc.EasyPlatforms      ? "easy"
                            : pool == &pc.RegularPlatforms ? "regular"
                                                           : "hard";
                }
        return visible == 1 ? found : "visible layouts: " + std::to_string(visible);
    }
};

TEST_F(TowerTest, SixRingsThreeUnitsApartAtRandomAngles) {
    ASSERT_EQ(Helix().Platforms.size(), 6u);
    Frames(10);
    EXPECT_EQ(Helix().Platforms.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(Ring(i).transform()->localPosition().y, -3.0f * static_cast<float>(i));
        float a = Ring(i).transform()->localRotation().YawDegrees();
        EXPECT_GE(a, -129.5f);
        EXPECT_LE(a, 85.5f);
        EXPECT_EQ(Ring(i).Helix.get(), &Helix());
        EXPECT_EQ(Ring(i).Player.get(), Player().gameObject());
    }
}

TEST_F(TowerTest, DragTurnsTheTowerOnlyInARun) {
    float start = Yaw();
    Down(400);
    Move(300);
    Move(200);
    EXPECT_FLOAT_EQ(Yaw(), start);  // the menu ignores drags
    EXPECT_TRUE(Helix().Tutorial->activeSelf());
    E().input().FingerUp(0, {200, 700});
    Frames(2);

    GM().PlayGame();
    Frame();
    // The desktop's window, where a pixel turns the tower by 1/1.6 degree.
    E().input().SetScreenSize(540, 960);
    Down(400);
    Move(390);  // the first move of a drag turns too
    EXPECT_NEAR(Yaw(), start + 10.0f / 1.6f, 1e-3);
    EXPECT_FALSE(Helix().Tutorial->activeSelf());
    start = Yaw();
    Move(290);  // 100 px: 62.5 degrees, at most 25 a frame, the rest in the next frames
    EXPECT_NEAR(Helix().delta, 100.0f, 1e-3);
    EXPECT_NEAR(Yaw(), start + 25.0f, 1e-3);
    // The rings follow the pivot one frame later.
    EXPECT_NEAR(Ring(0).transform()->parent()->rotation().YawDegrees(), start, 1e-3);
    Frame();
    EXPECT_NEAR(Ring(0).transform()->parent()->rotation().YawDegrees(), start + 25.0f, 1e-3);
    EXPECT_NEAR(Yaw(), start + 50.0f, 1e-3);
    Frame();
    EXPECT_NEAR(Yaw(), start + 62.5f, 1e-3);
    Move(300);  // back the other way
    EXPECT_NEAR(Yaw(), start + 62.5f - 10.0f / 1.6f, 1e-3);

    // A resting finger keeps the drag: the next move turns by the whole step since the last one.
    float before = Yaw();
    Frames(3);
    EXPECT_EQ(Helix().lastTapPos, (engine::Vec2{300, 700}));
    Move(290);
    EXPECT_NEAR(Yaw(), before + 10.0f / 1.6f, 1e-3);
    before = Yaw();
    // A second finger is never read.
    E().input().FingerDown(1, {100, 900});
    Frame();
    E().input().FingerMove(1, {20, 900});
    Frame();
    EXPECT_NEAR(Yaw(), before, 1e-3);
    // Lifting the first finger ends the drag.
    E().input().FingerUp(0, {250, 700});
    Frame();
    EXPECT_FALSE(Helix().lastTapPos.has_value());
}

// A careful nudge: one pixel every other frame (about 1 px per 30 ms) turns the tower by the
// whole distance after its first step, however many resting frames lie between the moves.
TEST_F(TowerTest, ASlowDragTurnsTheTowerByItsWholeDistance) {
    GM().PlayGame();
    Frame();
    E().input().SetScreenSize(540, 960);
    float start = Yaw();
    Down(400);
    for (int i = 1; i <= 40; ++i) {
        Move(400.0f - static_cast<float>(i));
        Frame();
    }
    EXPECT_NEAR(Yaw(), start + 40.0f / 1.6f, 1e-2);
    // Lifting ends it; the next touch turns from where it goes down.
    E().input().FingerUp(0, {360, 700});
    Frame();
    EXPECT_FALSE(Helix().lastTapPos.has_value());
    Down(300);
    Frame();
    Move(290);
    EXPECT_NEAR(Yaw(), start + 50.0f / 1.6f, 1e-2);
}

// A drag turns by its share of the game's width: the same length in CSS pixels turns the tower
// as far at every pixel density, a slow drag as far as a flick, and the desktop's 540-wide window
// is where a pixel is 1/1.6 degree.
TEST_F(TowerTest, ADragTurnsAsFarAtEveryPixelDensityAndSpeed) {
    GM().PlayGame();
    Frame();
    struct Case {
        float cssWidth, cssHeight;
        float ratio;
        float cssLength;
        int moves;  // 1: a flick in one frame; the length: one CSS pixel a frame
    };
    auto turn = [&](const Case& c) {
        E().input().SetScreenSize(static_cast<int>(c.cssWidth * c.ratio),
                                  static_cast<int>(c.cssHeight * c.ratio));
        Frame();
        const float start = Yaw();
        const float x0 = 300.0f * c.ratio;
        Down(x0);
        for (int i = 1; i <= c.moves; ++i)
            Move(x0 - c.cssLength * c.ratio * static_cast<float>(i) / static_cast<float>(c.moves));
        E().input().FingerUp(0, {x0 - c.cssLength * c.ratio, 700});
        Frames(6);  // what a flick left to turn
        return std::remainder(Yaw() - start, 360.0f);
    };
    EXPECT_NEAR(turn({540, 960, 1, 30, 30}), 30.0f / 1.6f, 1e-2);
    const float phone = turn({390, 844, 1, 30, 30});
    EXPECT_NEAR(phone, 30.0f * 540.0f / 390.0f / 1.6f, 1e-2);
    for (const Case& c : {Case{390, 844, 2, 30, 30}, Case{390, 844, 3, 30, 30},
                          Case{390, 844, 3, 30, 1}, Case{390, 844, 1, 30, 1}})
        EXPECT_NEAR(turn(c), phone, 1e-2) << "ratio " << c.ratio << ", " << c.moves << " moves";
    // A 90 px flick turns as far as a slow 90 px drag, though more than a frame's 25 degrees.
    const float slow = turn({390, 844, 3, 90, 90});
    EXPECT_GT(slow, 25.0f);
    EXPECT_NEAR(turn({390, 844, 3, 90, 2}), slow, 1e-2);
}

// true: the shop; false: the death screen.
class NoTurningTest : public TowerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoTurningTest, OnTheDeathScreenNorInTheShop) {
    GM().PlayGame();
    Frame();
    // A drag under way whose finger rests as the run stops ends there: it would otherwise turn
    // the tower by the whole way since, at the first move once turning is allowed again.
    Down(400);
    Move(390);
    ASSERT_TRUE(Helix().lastTapPos.has_value());
    if (GetParam())
        E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    else
        GM().OnPlayerDeath();
    Frame();
    Frame();  // the finger rests
    // (The shop hides the tower, which then reads no touch at all.)
    if (!GetParam()) {
        EXPECT_FALSE(Helix().lastTapPos.has_value());
    }
    E().input().FingerUp(0, {390, 700});
    Frame();
    float start = Yaw();
    Down(400);
    Move(300);
    Move(200);
    EXPECT_FLOAT_EQ(Yaw(), start);
}

INSTANTIATE_TEST_SUITE_P(TowerTest, NoTurningTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Shop" : "DeathScreen");
                         });

TEST_F(TowerTest, BandsHoldScorePlusFiveUpToTheirMaximumAndTheTrailTakesTheScoresBand) {
    auto& pc = Ring(1);
    std::vector<game::PlatformMod> bands;
    for (auto [lo, hi] : {std::pair{0, 10}, {10, 20}, {100, 200}, {200, 300}}) {
        game::PlatformMod m;
        m.minScore = lo;
        m.maxScore = hi;
        const std::string tag = std::to_string(lo);
        m.GrassReplacement = engine::MakeMaterial(tag + "grass", {});
        m.DirtReplacement = engine::MakeMaterial(tag + "dirt", {});
        m.ObstacleReplacement = engine::MakeMaterial(tag + "kill", {});
        m.TrailColour.keys = {{0, {static_cast<float>(lo) / 300.0f, 0.5f, 0.5f, 1}},
                              {1, {1, 1, 1, 0}}};
        bands.push_back(m);
    }
    pc.Mods = bands;
    auto none = engine::MakeMaterial("none", {});
    // score: the band whose look the ring takes (score + 5, the later band on a shared bound), and
    // the band whose trail colours the character takes (the score itself, upper bound outside;
    // -1: none, the trail keeps its colours).
    const struct {
        int score, ringBand, trailBand;
    } cases[] = {{5, 1, 0}, {10, 1, 1}, {15, 1, 1}, {95, 2, -1}, {195, 3, 2}};
    for (auto c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        for (auto& r : pc.BasePlatforms) r->materials[0] = none;
        Player().trail->colorGradient = {};
        GM().Score = c.score;
        pc.RepositionPlatform();
        for (auto& r : pc.BasePlatforms)
            EXPECT_EQ(r->materials[0],
                      bands[static_cast<std::size_t>(c.ringBand)].GrassReplacement);
        const engine::ColorGradient trail =
            c.trailBand < 0 ? engine::ColorGradient{}
                            : bands[static_cast<std::size_t>(c.trailBand)].TrailColour;
        EXPECT_TRUE(Player().trail->colorGradient == trail);
    }
}

TEST_F(TowerTest, RecycledRingsTakeThePoolOfTheScore) {
    // The shipped thresholds (rings.json), then a designer's own.
    const struct {
        int regularFrom, hardFrom, score;
        const char* pool;
    } cases[] = {{30, 60, 0, "easy"},     {30, 60, 29, "easy"},    {30, 60, 30, "regular"},
                 {30, 60, 59, "regular"}, {30, 60, 60, "hard"},    {30, 60, 200, "hard"},
                 {10, 15, 9, "easy"},     {10, 15, 10, "regular"}, {10, 15, 14, "regular"},
                 {10, 15, 15, "hard"},    {10, 10, 10, "hard"}};
    EXPECT_EQ(Ring(2).RegularFromScore, 30);
    EXPECT_EQ(Ring(2).HardFromScore, 60);
    for (const auto& c : cases) {
        Ring(2).RegularFromScore = c.regularFrom;
        Ring(2).HardFromScore = c.hardFrom;
        GM().Score = c.score;
        for (int k = 0; k < 5; ++k) {
            Ring(2).RepositionPlatform();
            EXPECT_EQ(VisiblePool(Ring(2)), c.pool)
                << "score " << c.score << " with " << c.regularFrom << "/" << c.hardFrom;
        }
    }
}

TEST_F(TowerTest, BandsColourRingsByScorePlusFiveAndTheWorldByScore) {
    auto& pc = Ring(1);
    auto mat = [](const char* n) { return engine::MakeMaterial(n, {}); };
    auto band = [&](int lo, int hi, const char* tag, engine::Color bg) {
        game::PlatformMod m;
        m.minScore = lo;
        m.maxScore = hi;
        m.GrassReplacement = mat((std::string(tag) + "grass").c_str());
        m.DirtReplacement = mat((std::string(tag) + "dirt").c_str());
        m.ObstacleReplacement = mat((std::string(tag) + "kill").c_str());
        m.BackgroundColour = bg;
        return m;
    };
    pc.Mods = {band(0, 10, "a", {1, 0, 0, 1}), band(10, 20, "b", {0, 1, 0, 1}),
               band(100, 200, "c", {0, 0, 1, 1}), band(200, 300, "d", {1, 1, 1, 1})};
    auto* cam = engine::Camera::main();
    cam->backgroundColor = {0, 0, 0, 1};
    GM().Score = 5;
    pc.RepositionPlatform();
    // Score + 5 = 10 lies in both of the first two bands; the later one wins.
    for (auto& r : pc.BasePlatforms) {
        EXPECT_EQ(r->materials[0], pc.Mods[1].GrassReplacement);
        EXPECT_EQ(r->materials[1], pc.Mods[1].DirtReplacement);
    }
    for (auto& r : pc.KillPlatforms) EXPECT_EQ(r->materials[1], pc.Mods[1].ObstacleReplacement);
    // The background goes a third of the way to the band that holds the score itself.
    EXPECT_NEAR(cam->backgroundColor.r, 0.33f, 1e-5);
    EXPECT_NEAR(cam->backgroundColor.g, 0.0f, 1e-5);

    // No band holds score + 5: materials stay and switched-off colliders stay off.
    pc.DisableAllColliders();
    GM().Score = 50;
    pc.RepositionPlatform();
    for (auto& r : pc.BasePlatforms) {
        EXPECT_EQ(r->materials[0], pc.Mods[1].GrassReplacement);
        EXPECT_FALSE(r->GetComponent<engine::Collider>()->enabled());
    }
    // At the fourth band's lower bound every recycle counts a final-world reach.
    GM().Score = 200;
    pc.RepositionPlatform();
    pc.RepositionPlatform();
    EXPECT_EQ(GM().FinalLevelReached, 2);
}

TEST_F(TowerTest, PickupRollsFollowTheirPercentages) {
    auto& pc = Ring(3);
    pc.coinPercentage = 0;
    pc.coinPlatformPowerupPercentage = pc.doubleCoinsPowerupPercentage =
        pc.shieldPowerupPercentage = 0;
    for (int i = 0; i < 20; ++i) {
        pc.RepositionPlatform();
        EXPECT_FALSE(pc.Coin->activeSelf());
        EXPECT_FALSE(pc.shieldPowerup->activeSelf());
    }
    pc.coinPercentage = 100;
    for (int i = 0; i < 20; ++i) {
        pc.RepositionPlatform();
        EXPECT_TRUE(pc.Coin->activeSelf());
    }
    // When the coin-platform pick-up wins its roll, the later pick-ups keep what they showed.
    pc.coinPlatformPowerupPercentage = 100;
    pc.doubleCoinsPowerup->SetActive(true);
    pc.shieldPowerup->SetActive(false);
    pc.RepositionPlatform();
    EXPECT_TRUE(pc.coinPlatformPowerup->activeSelf());
    EXPECT_TRUE(pc.doubleCoinsPowerup->activeSelf());
    EXPECT_FALSE(pc.shieldPowerup->activeSelf());
}

TEST_F(TowerTest, ARingRecyclesWhenTheCharacterIsFourAndAHalfBelowIt) {
    auto& pc = Ring(0);
    float ringY = pc.transform()->position().y;
    Player().transform()->SetPosition({0, ringY - 4.49f, -1.75f});
    Frames(2);
    EXPECT_FLOAT_EQ(pc.transform()->localPosition().y, 0.0f);
    Player().transform()->SetPosition({0, ringY - 4.5f, -1.75f});
    Frames(2);
    EXPECT_FLOAT_EQ(pc.transform()->localPosition().y, -18.0f);
    std::set<float> heights;
    for (int i = 0; i < 6; ++i) heights.insert(Ring(i).transform()->localPosition().y);
    EXPECT_EQ(heights.size(), 6u);  // still six distinct levels
}

}  // namespace
}  // namespace game_test
