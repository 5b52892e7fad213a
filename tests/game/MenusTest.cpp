// The settings panel and the rate-me popup in the real scene.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "content/Tuning.h"
#include "content/ui/WidgetNames.h"
#include "engine/AppFacts.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "game/CameraMovement.h"
#include "game/RateMeMenu.h"
#include "game/SettingsMenu.h"
#include "promo/BQConsentForm.h"
#include "promo/RedMapleMoreGamesManager.h"
#include "services/PluginInterface.h"

namespace game_test {
namespace {

// Opens the menus in the loaded scene and checks what the player would see: sprites, texts, active
// objects and opened links. Tests change the game's flags or call a menu's handlers directly, then
// run a frame where the menu refreshes itself from those flags. Links are not followed but
// collected by the fixture's OS(), which can also be told to refuse them or to report no
// connection.
class MenusTest : public SceneFixture {
  protected:
    game::SettingsMenu& Settings() {
        return *GM().SettingsParent->GetComponent<game::SettingsMenu>();
    }
    game::RateMeMenu& RateMe() { return *GM().RateMeMenu->GetComponent<game::RateMeMenu>(); }
};

TEST_F(MenusTest, SettingsToggleSoundAndShowTheVersion) {
    // Music is muted before the panel opens, so the panel has to take its sprites from the game's
    // flags and not from defaults.
    GM().MuteMusic = true;
    GM().MuteMusicPlayer();
    GM().OpenSettings();
    Frame();
    auto& s = Settings();
    EXPECT_EQ(s.MusicBttn->sprite, s.MusicBttnOff);
    EXPECT_EQ(s.SFXBttn->sprite, s.SFXBttnOn);
    EXPECT_EQ(s.versionText->text, "VERSION: " + E().app().version);
    // Muting is checked through the audio source being disabled: musicAS for music here, mainAS
    // for sound effects further down.
    EXPECT_FALSE(GM().musicAS->enabled());
    s.ToggleMusic();
    EXPECT_FALSE(GM().MuteMusic);
    EXPECT_TRUE(GM().musicAS->enabled());
    EXPECT_EQ(s.MusicBttn->sprite, s.MusicBttnOn);
    s.ToggleSFX();
    EXPECT_TRUE(GM().MuteSFX);
    EXPECT_FALSE(GM().mainAS->enabled());
    EXPECT_EQ(s.SFXBttn->sprite, s.SFXBttnOff);

    // The consent button shows only in the consent region.
    EXPECT_FALSE(s.ConsentForm->gameObject()->activeSelf());
    // The flag is static and picked up on the next frame, hence the Frame call. It outlives this
    // scene, so it is put back to false afterwards.
    promo::BQConsentForm::isInEEAOrUnknown = true;
    Frame();
    EXPECT_TRUE(s.ConsentForm->gameObject()->activeSelf());
    promo::BQConsentForm::isInEEAOrUnknown = false;

    s.TOS_Bttn();
    s.PP_Bttn();
    auto& links = OS().openedLinks();
    // An assertion, not an expectation, because the lines below index into the list.
    ASSERT_EQ(links.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the link begins with this prefix.
    EXPECT_EQ(links[0].rfind(services::PluginInterface::GetKey("Publisher/WebSite") + "/", 0), 0u);
    EXPECT_NE(links[0].find("/tos"), std::string::npos);
    EXPECT_NE(links[1].find("/privacy"), std::string::npos);
}

// Whether music, then sound effects, are muted.
class SettingsMutedTest : public MenusTest,
                          public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(SettingsMutedTest, SettingsOpenShowingWhatIsMuted) {
    auto [music, sfx] = GetParam();
    GM().MuteMusic = music;
    GM().MuteSFX = sfx;
    GM().OpenSettings();
    Frame();
    auto& s = Settings();
    EXPECT_EQ(s.MusicBttn->sprite, music ? s.MusicBttnOff : s.MusicBttnOn);
    EXPECT_EQ(s.SFXBttn->sprite, sfx ? s.SFXBttnOff : s.SFXBttnOn);
}

// The fourth pair, music muted with effects on, is the state in which the toggle test above opens
// the panel.
INSTANTIATE_TEST_SUITE_P(MenusTest, SettingsMutedTest,
                         ::testing::Values(std::pair{false, true}, std::pair{true, true},
                                           std::pair{false, false}),
                         [](const ::testing::TestParamInfo<std::pair<bool, bool>>& p) {
                             // In these names 'Music' and 'Sfx' mean muted: {false, true} becomes
                             // NoMusicSfx and {false, false} becomes NoMusicNoSfx.
                             return std::string(p.param.first ? "Music" : "NoMusic") +
                                    (p.param.second ? "Sfx" : "NoSfx");
                         });

TEST_F(MenusTest, ClaimingTheCoinVideoRewardPaysTheCoins) {
    // Taken before the popup opens, so opening and claiming together must add exactly one reward.
    int coins = GM().Coins;
    GM().EnablePopup();  // what the watched coin video leads to
    ASSERT_TRUE(GM().InterstitialRewardVideoPopup->activeSelf());
    auto* claim = E().FindObject(content::widgets::kClaimButton)->GetComponent<engine::Button>();
    ASSERT_TRUE(claim->Click());
    EXPECT_EQ(GM().Coins, coins + content::Tuning::Get().rewardVideoCoins);
    EXPECT_FALSE(GM().InterstitialRewardVideoPopup->activeSelf());
}

// Coming back from the privacy page, the game is paused over the consent form: the card that
// says so is drawn over the form, not under it.
TEST_F(MenusTest, ThePauseCardIsDrawnOverTheConsentForm) {
    E().SetPaused(true);
    ASSERT_TRUE(E().FindObject("PauseCard")->activeInHierarchy());
    std::vector<std::string> order;
    for (engine::Canvas* c : E().ui().Canvases()) order.push_back(c->gameObject()->name());
    const auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // The card's canvas is drawn after the form's, so the card is over it.
    ASSERT_LT(at("ConsentCanvas"), static_cast<long>(order.size()));
    ASSERT_LT(at("PauseCanvas"), static_cast<long>(order.size()));
    EXPECT_GT(at("PauseCanvas"), at("ConsentCanvas"));

    E().SetPaused(false);
}

// The coin video's reward can come while the shop is open: its popup is over the shop, and a
// tap on the shop's BACK under its shade is the shade's, not BACK's.
TEST_F(MenusTest, TheRewardPopupIsOverTheShopAndKeepsItsTaps) {
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    Frames(3);
    GM().EnablePopup();
    Frame();
    std::vector<std::string> order;
    for (engine::Canvas* c : E().ui().Canvases()) order.push_back(c->gameObject()->name());
    const auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    ASSERT_LT(at("ShopCanvas"), static_cast<long>(order.size()));
    ASSERT_LT(at("RewardPopupCanvas"), static_cast<long>(order.size()));
    EXPECT_GT(at("RewardPopupCanvas"), at("ShopCanvas"));
    auto* back = E().FindObject(content::widgets::kShopBackButton)->GetComponent<engine::Button>();
    const engine::Rect r = back->CanvasRect();
    const engine::Vec2 centre = E().ui().CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
    EXPECT_NE(E().ui().ButtonAt(centre), back);
}

TEST_F(MenusTest, TheMenuSaysWhenProgressCannotBeSaved) {
    EXPECT_FALSE(E().FindObject(content::widgets::kSaveNotice)->activeInHierarchy());
    engine_.reset();
    std::filesystem::remove(dataDir_ / "prefs.db");
    std::filesystem::create_directories(dataDir_ / "prefs.db");  // a store that cannot be opened
    RestartEngine();
    LoadScene();
    engine::SceneObject* notice = E().FindObject(content::widgets::kSaveNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(notice->GetComponent<engine::Text>()->text,
              "PROGRESS CANNOT BE SAVED\n<size=26>THIS SESSION</size>");
    // It says so once, not at every save.
    const auto errors = ErrorLines().size();
    GM().SaveGame();
    GM().SaveGame();
    EXPECT_EQ(ErrorLines().size(), errors);
}

TEST_F(MenusTest, EitherAnswerToTheRateMePopupCounts) {
    GM().TimesPlayed = 3;
    Frame();
    ASSERT_TRUE(GM().RateMeMenu->activeSelf());  // online, three plays, not rated
    // Closing the popup without rating also sets hasRated, so the player is not asked again.
    RateMe().ClosePopup();
    Frame();
    EXPECT_TRUE(GM().hasRated);
    EXPECT_FALSE(GM().RateMeMenu->activeSelf());

    // Clearing the flag brings the popup back on the next frame, since the three plays still
    // stand. This lets the second answer be tested in the same scene.
    GM().hasRated = false;
    Frame();
    ASSERT_TRUE(GM().RateMeMenu->activeSelf());
    RateMe().RateUs();
    EXPECT_TRUE(GM().hasRated);
    // No frame has run since RateUs, so the popup must be hidden by the call itself.
    EXPECT_FALSE(GM().RateMeMenu->activeSelf());
    const auto& link = OS().openedLinks().back();
    EXPECT_EQ(link.rfind(services::PluginInterface::GetKey("Publisher/StoreSite"), 0), 0u);
    EXPECT_NE(
        link.find("/store/apps/details?id=" + engine::Engine::Get().app().identifier + "&gl=GB"),
        std::string::npos);
}

// The consent form says what personalised adverts are and links the privacy page, the same page
// the settings card links, before the player answers.
TEST_F(MenusTest, ALinkNothingCanOpenIsSaidOnScreenForAMoment) {
    auto* notice = E().FindObject("LinkNotice");
    ASSERT_TRUE(notice);
    Settings().TOS_Bttn();
    Frame();
    EXPECT_FALSE(notice->activeInHierarchy());  // it opened
    // From here on links fail to open, which is the one case where the notice should appear.
    OS().SetLinkOpener(false);
    Settings().PP_Bttn();
    Frame();
    EXPECT_TRUE(notice->activeInHierarchy());
    // The notice must still be up after two seconds and gone after three, so its time on screen
    // has to end between the two.
    RunSeconds(2);
    EXPECT_TRUE(notice->activeInHierarchy());
    RunSeconds(1);
    EXPECT_FALSE(notice->activeInHierarchy());
    OS().SetLinkOpener(true);
}

TEST_F(MenusTest, TheConsentFormLinksThePrivacyPage) {
    // Inside the area with no answer yet: the form shows.
    promo::BQConsentForm::downloadedEEALocation = true;
    promo::BQConsentForm::isInEEAOrUnknown = true;
    Frame();
    auto* link = E().FindObject("ConsentPrivacyButton");
    ASSERT_TRUE(link->activeInHierarchy());
    EXPECT_NE(E().FindObject("Note")->GetComponent<engine::Text>()->text.find("PERSONALISED"),
              std::string::npos);
    // The form's link is opened first and the settings card's second, so entries 0 and 1 are the
    // two pages to compare.
    ASSERT_TRUE(link->GetComponent<engine::Button>()->Click());
    Settings().PP_Bttn();
    auto& links = OS().openedLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], links[1]);
    EXPECT_NE(links[0].find("/privacy"), std::string::npos);
    promo::BQConsentForm::downloadedEEALocation = false;
}

// An empty more-games panel says why: offline, that the games need a connection; online, that
// they are on their way. Once a tile is there the notice goes.
TEST_F(MenusTest, TheMoreGamesPanelSaysWhyItIsEmpty) {
    auto* button = E().FindObject("MoreGamesButton")->GetComponent<engine::Button>();
    auto* notice = E().FindObject("MoreGamesNotice")->GetComponent<engine::Text>();
    const struct {
        engine::NetworkReachability reach;
        const char* says;
    } cases[] = {{engine::NetworkReachability::NotReachable, "WITHOUT A CONNECTION"},
                 {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "LOADING"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.says);
        OS().SetReachability(c.reach);
        // The panel is opened anew for each case, after the reachability is set, and closed again
        // at the end of the pass, so the second notice cannot be one left over from the first.
        ASSERT_TRUE(button->Click());
        Frame();
        ASSERT_TRUE(notice->gameObject()->activeInHierarchy());
        EXPECT_NE(notice->text.find(c.says), std::string::npos) << notice->text;
        E().FindObject("MoreGamesPanel")->SetActive(false);
    }
    auto* manager = E().FindObjectOfType<promo::RedMapleMoreGamesManager>();
    // A tile is placed under the manager's parent object by hand, so no download is needed. The
    // connection is still the one that said LOADING, which leaves the tile as the only reason for
    // the notice to go.
    manager->houseAdPrefab.Instantiate(&manager->adParent->transform());
    ASSERT_TRUE(button->Click());
    Frame();
    EXPECT_FALSE(notice->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace game_test
