// The game's own screens in the window (menu, a run, the death card, the shop), reached the
// way a player reaches them, and checked for what the player must be able to see.
#include <SDL.h>
#include <gtest/gtest.h>

#include "content/scenes/GameplayScene.h"
#include "content/scenes/Scenes.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/Widget.h"
#include "game/GameManager.h"
#include "shop/ShopManager.h"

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
    EXPECT_GT(p.FractionNear(Face(content::widgets::kPlayButton),
                             ColorOf(content::widgets::kPlayButton), 0.04f),
              0.9f);
    EXPECT_GT(p.FractionWhite(Part(content::widgets::kPlayButton, 0.2f, 0.2f, 0.8f, 0.8f)),
              0.05f);                                             // its caption
    EXPECT_GT(p.FractionWhite({0.1f, 0.1f, 0.9f, 0.4f}), 0.03f);  // the title
    EXPECT_GT(p.FractionNear({0, 0, 0.04f, 0.02f}, sky_, 0.03f), 0.9f);
    EXPECT_LE(r.maxDrawCalls, 100);
}

TEST_F(GameScreensTest, ARunHidesTheMenuAndShowsTheScore) {
    Tap(content::widgets::kPlayButton);
    auto r = Show(60);
    PictureProbe p(r.lastFrame);
    EXPECT_LT(p.FractionNear(Face(content::widgets::kPlayButton),
                             ColorOf(content::widgets::kPlayButton), 0.04f),
              0.2f);
    EXPECT_GT(p.FractionWhite(Part("ScoreText", 0.2f, 0.1f, 0.8f, 0.9f)), 0.05f);
    EXPECT_GT(p.FractionDiffering({0.3f, 0.35f, 0.7f, 0.65f}, sky_, 0.03f), 0.5f);
}

TEST_F(GameScreensTest, DeathShowsACardOverTheShadedGame) {
    Tap(content::widgets::kPlayButton);
    Frames(30);
    GM().OnPlayerDeath();
    auto r = Show(30);
    PictureProbe p(r.lastFrame);
    Region card = Part("Card", 0.05f, 0.05f, 0.95f, 0.95f);
    EXPECT_GT(p.FractionNear(card, ColorOf("Card"), 0.05f), 0.5f);
    // Dark score text on the light card.
    EXPECT_GT(p.FractionNear(card, ColorOf("EndingText"), 0.2f), 0.005f);
    EXPECT_GT(p.FractionNear(Face(content::widgets::kRestartButton),
                             ColorOf(content::widgets::kRestartButton), 0.04f),
              0.9f);
    // The shade dims the sky around the card.
    engine::Color corner = p.Average({0, 0, 0.04f, 0.02f});
    EXPECT_LT(corner.r + corner.g + corner.b, (sky_.r + sky_.g + sky_.b) * 0.75f);
}

TEST_F(GameScreensTest, ShopOpensWithItsBackButton) {
    Tap(content::widgets::kShopButton);
    auto r = Show(90);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Face(content::widgets::kShopBackButton),
                             ColorOf(content::widgets::kShopBackButton), 0.04f),
              0.9f);
    EXPECT_GT(p.FractionWhite(Part(content::widgets::kShopBackButton, 0.2f, 0.2f, 0.8f, 0.8f)),
              0.05f);
    // The centred model and its pedestal stand out from the sky between the tabs and the panel.
    EXPECT_GT(p.FractionDiffering({0.35f, 0.3f, 0.65f, 0.55f}, sky_, 0.05f), 0.3f);
    EXPECT_LE(r.maxDrawCalls, 100);
}

TEST_F(GameScreensTest, SettingsShowTheirTogglesOnACard) {
    Tap(content::widgets::kSettingsButton);
    auto r = Show(10);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Face(content::widgets::kMusicButton),
                             ColorOf(content::widgets::kMusicButton), 0.04f),
              0.9f);
    EXPECT_GT(p.FractionNear(Face(content::widgets::kCloseSettingsButton),
                             ColorOf(content::widgets::kCloseSettingsButton), 0.04f),
              0.9f);
    // Closing takes the card away again.
    Tap(content::widgets::kCloseSettingsButton);
    auto after = Show(5);
    PictureProbe q(after.lastFrame);
    EXPECT_LT(q.FractionNear(Face(content::widgets::kMusicButton),
                             ColorOf(content::widgets::kMusicButton), 0.04f),
              0.2f);
}

// A button a rule has locked carries a padlock, rather than only turning dark.
float PadlockShare(PictureProbe& p, PictureProbe::Region r) {
    return p.Fraction(
        r, [](engine::Color c) { return PictureProbe::Near(c, content::ui::kLockInk, 0.08f); });
}

TEST_F(GameScreensTest, DeathCardShowsTheScoreLarge) {
    Tap(content::widgets::kPlayButton);
    Frames(30);
    GM().Score = 42;
    GM().OnPlayerDeath();
    auto r = Show(90);  // past the beat, with the card in place
    PictureProbe p(r.lastFrame);
    // The score is the biggest thing on the card: dark digits fill the middle of its line.
    auto box =
        p.BoundsDiffering(Part("EndingText", 0.25f, 0.45f, 0.75f, 1.0f), ColorOf("Card"), 0.3f);
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.height(), 800 * 0.06f) << "digits " << box.height() << " px high";
    EXPECT_GT(p.FractionNear(Face(content::widgets::kRestartButton),
                             ColorOf(content::widgets::kRestartButton), 0.04f),
              0.9f);
}

TEST_F(GameScreensTest, FirstDeathMenuLocksWithPadlocksAndPointsAtTheShop) {
    GM().shopTutorial = true;
    GM().TimesPlayed = 1;
    auto r = Show(40);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(PadlockShare(p, Part("PlayButtonPadlock", 0.2f, 0.2f, 0.8f, 0.8f)), 0.1f);
    EXPECT_GT(PadlockShare(p, Part("SettingsButtonPadlock", 0.2f, 0.2f, 0.8f, 0.8f)), 0.1f);
    // Locked, not broken: the play button keeps most of its green.
    engine::Color face = p.Average(Face(content::widgets::kPlayButton));
    EXPECT_GT(face.g, face.r + 0.1f) << PictureProbe::Describe(face);
    // The hand points at the shop; the drag hint, which the lock would make a lie, is gone.
    EXPECT_GT(p.FractionWhite(Part(content::widgets::kShopTutorialHand, 0.2f, 0.2f, 0.8f, 0.8f)),
              0.2f);
    EXPECT_LT(p.FractionWhite(Part("DragHintText", 0.0f, 0.0f, 1.0f, 1.0f)), 0.01f);
}

TEST_F(GameScreensTest, TutorialHandStaysUnderThePopupShade) {
    GM().shopTutorial = true;
    GM().TimesPlayed = 1;
    GM().Coins = 0;
    Frames(2);
    Tap(content::widgets::kShopButton);
    Frames(5);
    Tap("TabPONY");
    // Pony item 1 is a coin item the player cannot afford yet.
    auto* shop = E().FindObject("ShopMenu")->GetComponent<shop::ShopManager>();
    shop->ShopItem2Parent->transform().SetPosition({-5, shop::ShopManager::kStripHeight, 0});
    Frames(30);
    auto* hand = E().FindObject(content::widgets::kShopTutorialBuyHand);
    ASSERT_TRUE(hand && hand->activeSelf());
    Tap(content::widgets::kBuyButton);  // too few coins: the popup comes up
    auto r = Show(20);
    PictureProbe p(r.lastFrame);
    ASSERT_TRUE(E().FindObject(content::widgets::kNotEnoughCoinsPopup)->activeSelf());
    EXPECT_LT(p.FractionWhite(Part(content::widgets::kShopTutorialBuyHand, 0.0f, 0.0f, 1.0f, 1.0f)),
              0.02f);
}

TEST_F(GameScreensTest, ShopShowsALockedItemLocked) {
    Tap(content::widgets::kShopButton);
    Frames(5);
    // Item 2 of the dog strip unlocks by score; its USE button cannot be pressed.
    auto* shop = E().FindObject("ShopMenu")->GetComponent<shop::ShopManager>();
    shop->ShopItem1Parent->transform().SetPosition({-10, shop::ShopManager::kStripHeight, 0});
    auto r = Show(60);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(PadlockShare(p, Part("UseButtonPadlock", 0.2f, 0.2f, 0.8f, 0.8f)), 0.1f);
}

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Plays three frames, takes the focus away and gives it back, waits a few passes and, when
// asked, taps. Returns the run; `held` tells whether the game stood still with focus back.
platform::DesktopRunner::Result FocusLossAndReturn(engine::Engine& e, bool tap, bool& held) {
    platform::DesktopRunner::Options o;
    o.keepLastFrame = true;
    o.fixedFrameTime = 1.0 / 60.0;
    o.frames = 60;
    int frames = 0, passes = 0;
    double heldAt = -1;
    o.stopRequested = [&] {
        ++passes;
        if (frames == 3 && heldAt < 0) {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            heldAt = e.time();
            passes = 0;
        }
        if (heldAt >= 0 && passes == 4) {
            held = e.time() == heldAt && e.paused();
            if (!tap) return true;  // ends the run on the held picture
            SDL_Event ev{};
            ev.type = SDL_MOUSEBUTTONDOWN;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = SDL_PRESSED;
            ev.button.x = 225, ev.button.y = 400;
            SDL_PushEvent(&ev);
            ev.type = SDL_MOUSEBUTTONUP;
            ev.button.state = SDL_RELEASED;
            SDL_PushEvent(&ev);
        }
        return false;
    };
    platform::DesktopRunner runner;
    return runner.Run(e, o, [&] { ++frames; });
}

TEST_F(GameScreensTest, PauseCardShowsOnFocusLossAndTheGameWaitsForATap) {
    Tap(content::widgets::kPlayButton);
    bool held = false;
    auto r = FocusLossAndReturn(E(), false, held);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(held) << "the game went on as soon as the focus came back";
    EXPECT_EQ(r.frames, 3);
    KeepShot(r.lastFrame);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(
        p.FractionNear(Part("PauseCardFace", 0.1f, 0.1f, 0.9f, 0.9f), content::ui::kPanel, 0.05f),
        0.5f);
}

TEST_F(GameScreensTest, ATapAfterThePauseResumesTheRunAndIsNotTheGames) {
    Tap(content::widgets::kPlayButton);
    bool held = false;
    auto r = FocusLossAndReturn(E(), true, held);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(held);
    EXPECT_EQ(r.frames, 60);
    EXPECT_FALSE(E().paused());
    EXPECT_EQ(E().input().touchCount(), 0) << "the resuming tap reached the game";
    PictureProbe p(r.lastFrame);
    EXPECT_LT(
        p.FractionNear(Part("PauseCardFace", 0.1f, 0.1f, 0.9f, 0.9f), content::ui::kPanel, 0.05f),
        0.2f);
}

}  // namespace
}  // namespace desktop_tests
