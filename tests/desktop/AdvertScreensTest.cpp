// The test-mode network's adverts in the window over the real gameplay scene: the interstitial
// a restart shows, the rewarded video with its countdown, and the banner under the gate.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/GameplayScene.h"
#include "content/scenes/Scenes.h"
#include "content/ui/WidgetNames.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/SceneLoader.h"
#include "engine/Text.h"
#include "game/AdvertTimeManager.h"
#include "game/GameManager.h"
#include "promo/BQConsentForm.h"
#include "services/RedMaple.h"

namespace desktop_tests {
namespace {

using Region = PictureProbe::Region;

// The advert's own colours.
const engine::Color kBackdrop{0.09f, 0.10f, 0.20f, 1};
const engine::Color kCard{0.20f, 0.36f, 0.78f, 1};
const engine::Color kStrip{0.97f, 0.97f, 1.0f, 1};
const engine::Color kGold{1.0f, 0.80f, 0.20f, 1};

class AdvertScreensTest : public DesktopFixture {
  protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        // Outside the area: adverts may show. Someone is at the window, so nothing closes itself.
        promo::BQConsentForm::downloadedEEALocation = true;
        promo::BQConsentForm::isInEEAOrUnknown = false;
        Mediation().settings().autoClose = false;
        content::RegisterScenes();
        E().scenes().LoadScene(content::kGameplayScene);
        Frames(5);
        ASSERT_TRUE(game::GameManager::instance);
        services::RedMaple::RedMapleAdInstance()->CreateAds();
        RunSeconds(Mediation().settings().fetchDelay + 0.1);
    }
    game::GameManager& GM() { return *game::GameManager::instance; }
    engine::SceneObject* Advert() { return E().FindObject("MediationAdvert"); }
    void Tap(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->GetComponent<engine::Button>()->Click()) << o->name();
    }
    void Tap(const std::string& name) { Tap(E().FindObject(name)); }
    // The advert's card, title and close button as regions of the 450x800 screenshot.
    static constexpr Region kCardRegion{0.13f, 0.29f, 0.87f, 0.33f};
    static constexpr Region kTitleRegion{0.15f, 0.35f, 0.85f, 0.43f};
    static constexpr Region kCloseRegion{0.85f, 0.03f, 0.96f, 0.095f};
    void ExpectAdvertOnScreen(const engine::Picture& shot) {
        PictureProbe p(shot);
        EXPECT_GT(p.FractionNear({0, 0.86f, 1, 0.99f}, kBackdrop, 0.03f), 0.9f)
            << "the game shows through";
        EXPECT_GT(p.FractionNear(kCardRegion, kCard, 0.04f), 0.8f);
        EXPECT_GT(p.FractionWhite(kTitleRegion), 0.05f) << "no \"Test advert\" title";
        EXPECT_GT(p.FractionDiffering(kCloseRegion, kBackdrop, 0.05f), 0.5f) << "no close button";
    }
};

TEST_F(AdvertScreensTest, TheInterstitialARestartShowsClosesWithItsButton) {
    game::AdvertTimeManager::instance->AdvertTimer = 5;  // the countdown has run out
    Tap(content::widgets::kPlayButton);
    Frames(2);
    GM().OnPlayerDeath();
    Frames(2);
    ASSERT_TRUE(game::AdvertTimeManager::instance->showingAd);
    Tap(content::widgets::kRestartButton);
    auto r = Show(20);
    ASSERT_NE(Advert(), nullptr);
    ExpectAdvertOnScreen(r.lastFrame);
    EXPECT_EQ(Mediation().told(engine::AdFormat::Interstitial, "show"), 1);
    EXPECT_EQ(GM().currentState, game::GameState::Menu);  // the new scene waits under it

    Tap(Advert()->Find("Close"));
    r = Show(10);
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_TRUE(Logged("heyzap Interstitial state: 'hide'"));
    PictureProbe p(r.lastFrame);
    EXPECT_LT(p.FractionNear({0, 0.86f, 1, 0.99f}, kBackdrop, 0.03f), 0.2f);
}

TEST_F(AdvertScreensTest, TheRespawnVideoCountsDownAndRespawnsWhenClosedAtTheEnd) {
    Tap(content::widgets::kPlayButton);
    Frames(2);
    GM().OnPlayerDeath();
    Frames(2);
    Tap(content::widgets::kRespawnButton);
    auto r = Show(70);
    ASSERT_NE(Advert(), nullptr);
    ExpectAdvertOnScreen(r.lastFrame);
    auto* countdown = Advert()->Find("Countdown")->GetComponent<engine::Text>();
    EXPECT_EQ(countdown->text, "Reward in 4");
    PictureProbe p(r.lastFrame);
    // About a fifth of the bar has filled.
    EXPECT_GT(p.FractionNear({0.17f, 0.727f, 0.25f, 0.745f}, kGold, 0.06f), 0.7f);
    EXPECT_LT(p.FractionNear({0.5f, 0.727f, 0.8f, 0.745f}, kGold, 0.06f), 0.1f);
    EXPECT_EQ(GM().currentState, game::GameState::Respawning);

    r = Show(5 * 60);
    EXPECT_EQ(countdown->text, "Reward earned");
    EXPECT_EQ(GM().currentState, game::GameState::Respawning);  // paid when closed
    Tap(Advert()->Find("Close"));
    Frames(3);
    EXPECT_EQ(GM().currentState, game::GameState::Gameplay);
    EXPECT_TRUE(GM().hasRespawned);
    EXPECT_EQ(Mediation().told(engine::AdFormat::Incentivized, "incentivized_result_complete"), 1);
}

TEST_F(AdvertScreensTest, TheBannerShowsAcrossTheBottomOnlyUnderAnOpenGate) {
    auto r = Show(200);  // the manager asks for the banner 2.5 s after it starts
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear({0.02f, 0.935f, 0.98f, 0.995f}, kStrip, 0.03f), 0.5f);
    EXPECT_GT(p.FractionDiffering({0.03f, 0.94f, 0.5f, 0.975f}, kStrip, 0.1f), 0.03f)
        << "no text on the banner";
    services::RedMaple::RedMapleAdInstance()->HideBanner();

    promo::BQConsentForm::isInEEAOrUnknown = true;  // inside the area, no answer yet
    services::RedMaple::RedMapleAdInstance()->ShowBanner();
    r = Show(5);
    PictureProbe q(r.lastFrame);
    EXPECT_LT(q.FractionNear({0.02f, 0.935f, 0.98f, 0.995f}, kStrip, 0.03f), 0.1f);
}

}  // namespace
}  // namespace desktop_tests
