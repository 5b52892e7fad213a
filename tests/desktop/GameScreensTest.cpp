// The game's own screens in the window (menu, a run, the death card, the shop), reached the
// way a player reaches them, and checked for what the player must be able to see.
#include <gtest/gtest.h>

#include "content/scenes/GameplayScene.h"
#include "content/scenes/Scenes.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/SceneLoader.h"
#include "engine/Widget.h"
#include "game/GameManager.h"

namespace desktop_tests {
namespace {

using Region = PictureProbe::Region;

class GameScreensTest : public DesktopFixture {
  protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        content::RegisterScenes();
        E().scenes().LoadScene(content::kGameplayScene);
        Frames(5);
        ASSERT_TRUE(game::GameManager::instance) << "the gameplay scene has no game manager";
        sky_ = engine::Camera::main()->backgroundColor;
    }
    game::GameManager& GM() { return *game::GameManager::instance; }
    engine::Widget* Widget(const std::string& name) {
        auto* o = E().FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<engine::Widget>() : nullptr;
    }
    // Part of a widget's rect as a region of the 450x800 screenshot (the same aspect as the
    // 720x1280 frame, so the mapping is a plain scale).
    Region Part(const std::string& name, float x0, float y0, float x1, float y1) {
        auto* w = Widget(name);
        if (!w) return {0, 0, 0, 0};
        engine::Rect r = w->CanvasRect();
        return {(r.x + r.width * x0) / 720, (r.y + r.height * y0) / 1280,
                (r.x + r.width * x1) / 720, (r.y + r.height * y1) / 1280};
    }
    // The face of a button beside its caption.
    Region Face(const std::string& name) { return Part(name, 0.03f, 0.3f, 0.1f, 0.7f); }
    engine::Color ColorOf(const std::string& name) {
        auto* w = Widget(name);
        return w ? w->color : engine::Color{};
    }
    void Tap(const std::string& name) {
        auto* o = E().FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->GetComponent<engine::Button>()->Click()) << name;
    }
    engine::Color sky_;
};

TEST_F(GameScreensTest, MenuShowsTitleAndPlayButton) {
    auto r = Show(20);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Face("PlayButton"), ColorOf("PlayButton"), 0.04f), 0.9f);
    EXPECT_GT(p.FractionWhite(Part("PlayButton", 0.2f, 0.2f, 0.8f, 0.8f)), 0.05f);  // its caption
    EXPECT_GT(p.FractionWhite({0.1f, 0.1f, 0.9f, 0.4f}), 0.03f);                    // the title
    EXPECT_GT(p.FractionNear({0, 0, 0.04f, 0.02f}, sky_, 0.03f), 0.9f);
    EXPECT_LE(r.maxDrawCalls, 100);
}

TEST_F(GameScreensTest, ARunHidesTheMenuAndShowsTheScore) {
    Tap("PlayButton");
    auto r = Show(60);
    PictureProbe p(r.lastFrame);
    EXPECT_LT(p.FractionNear(Face("PlayButton"), ColorOf("PlayButton"), 0.04f), 0.2f);
    EXPECT_GT(p.FractionWhite(Part("ScoreText", 0.2f, 0.1f, 0.8f, 0.9f)), 0.05f);
    EXPECT_GT(p.FractionDiffering({0.3f, 0.35f, 0.7f, 0.65f}, sky_, 0.03f), 0.5f);
}

TEST_F(GameScreensTest, DeathShowsACardOverTheShadedGame) {
    Tap("PlayButton");
    Frames(30);
    GM().OnPlayerDeath();
    auto r = Show(30);
    PictureProbe p(r.lastFrame);
    Region card = Part("Card", 0.05f, 0.05f, 0.95f, 0.95f);
    EXPECT_GT(p.FractionNear(card, ColorOf("Card"), 0.05f), 0.5f);
    // Dark score text on the light card.
    EXPECT_GT(p.FractionNear(card, ColorOf("EndingText"), 0.2f), 0.005f);
    EXPECT_GT(p.FractionNear(Face("RestartButton"), ColorOf("RestartButton"), 0.04f), 0.9f);
    // The shade dims the sky around the card.
    engine::Color corner = p.Average({0, 0, 0.04f, 0.02f});
    EXPECT_LT(corner.r + corner.g + corner.b, (sky_.r + sky_.g + sky_.b) * 0.75f);
}

TEST_F(GameScreensTest, ShopOpensWithItsBackButton) {
    Tap("ShopButton");
    auto r = Show(90);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Face("ShopBackButton"), ColorOf("ShopBackButton"), 0.04f), 0.9f);
    EXPECT_GT(p.FractionWhite(Part("ShopBackButton", 0.2f, 0.2f, 0.8f, 0.8f)), 0.05f);
    // The centred model and its pedestal stand out from the sky between the tabs and the panel.
    EXPECT_GT(p.FractionDiffering({0.35f, 0.3f, 0.65f, 0.55f}, sky_, 0.05f), 0.3f);
    EXPECT_LE(r.maxDrawCalls, 100);
}

TEST_F(GameScreensTest, SettingsShowTheirTogglesOnACard) {
    Tap("SettingsButton");
    auto r = Show(10);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Face("MusicButton"), ColorOf("MusicButton"), 0.04f), 0.9f);
    EXPECT_GT(p.FractionNear(Face("CloseSettingsButton"), ColorOf("CloseSettingsButton"), 0.04f), 0.9f);
    // Closing takes the card away again.
    Tap("CloseSettingsButton");
    auto after = Show(5);
    PictureProbe q(after.lastFrame);
    EXPECT_LT(q.FractionNear(Face("MusicButton"), ColorOf("MusicButton"), 0.04f), 0.2f);
}

}  // namespace
}  // namespace desktop_tests
