/*
 * Runs the game manager and its advert countdown in a small scene, frame by frame, and checks what
 * the player, the advert SDK and the analytics would see. A typical test stores preferences, calls
 * LoadGameplay, changes state through GM(), Player() or Timer(), lets frames pass and then reads
 * the UI objects, the saved keys or the recorded hits. Preferences and scene settings have to be
 * set before the load that reads them, and texts such as the run counters change only when a frame
 * passes. GM() and Timer() look up the current instance at each call, so they follow a reload,
 * while a Ref taken earlier shows whether the old object is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GameplayFixture.h"
#include "engine/AppFacts.h"
#include "engine/AudioClip.h"
#include "engine/Input.h"
#include "engine/PreferenceStore.h"
#include "promo/BQConsentForm.h"

namespace game_test {
namespace {

using engine::NetworkReachability;
using engine::Ref;
using engine::SceneObject;
using game::GameManager;
using game::GameState;
using Hit = testing_support::AnalyticsHit;

// Adds a network switch to the gameplay scene; the scene itself is not loaded in SetUp here, so
// each test can prepare its preferences first and then call LoadGameplay.
class GameManagerTest : public GameplayFixture {
  protected:
    // Reports a local network or none at all; the tests that use it call it before the frame or
    // death whose outcome depends on the network.
    void SetOnline(bool on) {
        OS().SetReachability(on ? NetworkReachability::ReachableViaLocalAreaNetwork
                                : NetworkReachability::NotReachable);
    }
};

TEST_F(GameManagerTest, FirstRunShowsTheMenuWithTheStoredProgress) {
    // Stored before the load, because the manager takes its progress from the preferences while
    // the scene comes up.
    E().prefs().SetInt("Highscore", 7);
    E().prefs().SetInt("Currency", 12);
    E().prefs().SetInt("MuteMusic", 1);
    LoadGameplay();

    EXPECT_EQ(GM().currentState, GameState::Menu);
    EXPECT_TRUE(GM().gameObject()->keptAcrossLoads());
    EXPECT_EQ(GM().HighscoreText->text, "HIGHSCORE: 7");
    EXPECT_EQ(GM().coinsText->text, "12");
    EXPECT_TRUE(Shown(GM().StartingUIObject));
    EXPECT_FALSE(Shown(GM().gameplayCoinsTextParent));
    EXPECT_FALSE(Shown(GM().DeathUI));
    EXPECT_TRUE(GM().helix->canMoveHelix);
    // The stored mute reaches the music source during loading, with no call to MuteMusicPlayer,
    // and leaves the effects source on.
    EXPECT_FALSE(GM().musicAS->enabled());
    EXPECT_TRUE(GM().mainAS->enabled());
}

// Each saved key, stored alone, fills its own field and no other, and is written back as it was
// loaded; a number outside its range loads as the default.
TEST_F(GameManagerTest, EachSavedKeyLoadsIntoItsOwnFieldAndSavesBack) {
    LoadGameplay();
    const auto keys = GameManager::SavedKeys();
    // Reads a key's field as a number whichever kind it is: a key has either a flag accessor, read
    // as 0 or 1, or a number accessor.
    auto field = [&](const GameManager::SavedKey& k) {
        return k.flag ? (*k.flag(GM()) ? 1 : 0) : *k.number(GM());
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        E().prefs().DeleteAll();
        // A value that differs from the default in either case, so a key that failed to load would
        // be noticed: a flag with default 1 is stored as 0, a number with default 0 is stored as
        // 2.
        const int stored = k.flag ? 1 - k.fallback : k.fallback + 2;
        E().prefs().SetInt(k.key, stored);
        GM().LoadGame();
        // Entries are told apart by address, which works because both loops refer to the same keys
        // container. Two keys sharing one field would show up here as a second field holding the
        // stored value.
        for (const auto& other : keys)
            EXPECT_EQ(field(other), &other == &k ? stored : other.fallback) << other.key;
        // Emptied again so that what is read back can only come from SaveGame; a key it left out
        // would read as -99.
        E().prefs().DeleteAll();
        GM().SaveGame();
        for (const auto& other : keys)
            EXPECT_EQ(E().prefs().GetInt(other.key, -99), &other == &k ? stored : other.fallback)
                << other.key;
    }
    E().prefs().DeleteAll();
    E().prefs().SetInt("Currency", -5);  // no play goes below zero: damage, not a debt
    E().prefs().SetInt("Highscore", -5);
    GM().LoadGame();
    EXPECT_EQ(GM().Coins, 0);
    // The accepted range belongs to the key: -5 is refused for the currency, which loads as 0, but
    // kept for the high score.
    EXPECT_EQ(GM().highScore, -5);
    // The fields are the ones the game plays with.
    E().prefs().SetInt("Currency", 31);
    E().prefs().SetInt("CharacterSelection", 3);
    E().prefs().SetInt("ShopTutorial", 0);
    GM().LoadGame();
    EXPECT_EQ(GM().Coins, 31);
    EXPECT_EQ(GM().player->curCharacter, 3);
    EXPECT_FALSE(GM().shopTutorial);
}

TEST_F(GameManagerTest, RunCountersUseAtLeastTwoDigits) {
    // Below ten a leading zero is added, so 5 reads "05"; 10 and 123 already have two digits or
    // more and stay as they are.
    const struct {
        int score, runCoins;
        const char *scoreText, *coinsText;
    } cases[] = {{5, 7, "05", "07"}, {123, 0, "123", "00"}, {0, 10, "00", "10"}};
    LoadGameplay();
    GM().PlayGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        GM().Score = c.score;
        Player().coinsThisGame = c.runCoins;
        // The score and coins are set directly on the objects, and the texts pick them up in the
        // next frame.
        Frame();
        EXPECT_EQ(GM().scoreText->text, c.scoreText);
        EXPECT_EQ(GM().gameplayCoinsText->text, c.coinsText);
    }
    EXPECT_FALSE(Shown(GM().StartingUIObject));
    EXPECT_TRUE(Shown(GM().gameplayCoinsTextParent));

    // The label follows the power-up flag from frame to frame, so it has to be seen going both on
    // and off.
    Player().doubleCoinsPowerup = true;
    Frame();
    EXPECT_TRUE(Shown(GM().DoubleCoinsText));
    Player().doubleCoinsPowerup = false;
    Frame();
    EXPECT_FALSE(Shown(GM().DoubleCoinsText));
}

TEST_F(GameManagerTest, DeathScreenSummarisesTheRun) {
    E().prefs().SetInt("Currency", 20);
    LoadGameplay();
    GM().PlayGame();
    Player().coinsThisGame = 3;
    // Picking up a coin raises both the run's count and the balance, so the test does both by
    // hand. Raising only one would make the earned sum and the balance below disagree.
    GM().Coins += 3;  // pick-ups are paid at once
    Frame();
    Die(5);

    EXPECT_EQ(GM().currentState, GameState::Respawning);
    EXPECT_TRUE(Shown(GM().DeathUI));
    EXPECT_TRUE(Shown(GM().RestartGameBttn));
    EXPECT_TRUE(Clickable(GM().RestartGameBttn));
    EXPECT_FALSE(Shown(GM().gameplayCoinsTextParent));
    EXPECT_FALSE(GM().helix->canMoveHelix);
    EXPECT_EQ(GM().d_HighscoreText->text, "HIGHSCORE: 5");
    // 20 stored, 3 picked up and 5 for the score make 28. The earned line counts the last two, 3 +
    // 5 = 8.
    EXPECT_EQ(GM().d_coinsText->text, "28");
    EXPECT_EQ(GM().EndingText->text,
              "<size=20>COINS EARNED +8\n</size>YOUR SCORE\n<SIZE=60>5</SIZE>");

    // Guards the index below, since size() - 2 would wrap round with fewer than two hits.
    ASSERT_GE(Hits().size(), 2u);
    // Copied, not bound by reference: Hits() returns a new vector, and a reference to one of its
    // elements would dangle after this statement. The page view comes before the event.
    const Hit page = Hits()[Hits().size() - 2];
    const Hit died = Hits().back();
    EXPECT_EQ(page.kind, Hit::Kind::PageView);
    EXPECT_EQ(page.page, "Death Menu");
    EXPECT_EQ(died.category, "Player");
    EXPECT_EQ(died.action, "Died");
    EXPECT_EQ(died.label, "Score: 5 || Coins: 3");
    EXPECT_EQ(died.value, 0);
}

TEST_F(GameManagerTest, DeathPaysTheScoreAndSettlesTheHighScore) {
    // A score equal to the record, one above it and one below it; only the middle one moves the
    // record, from 10 to 11.
    const struct {
        int highScore, score, expected;
    } cases[] = {{10, 10, 10}, {10, 11, 11}, {10, 3, 10}};
    LoadGameplay();
    int coins = GM().Coins;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // Set afresh for each case, because the deaths follow one another in the same scene. The
        // coins are not reset and grow by 10, 21 and then 24 in all.
        GM().highScore = c.highScore;
        int plays = GM().TimesPlayed;
        Die(c.score);
        coins += c.score;
        EXPECT_EQ(GM().highScore, c.expected);
        EXPECT_EQ(GM().Coins, coins);
        EXPECT_EQ(GM().TimesPlayed, plays + 1);
    }
}

TEST_F(GameManagerTest, RespawnedRunPaysAgainAndIsNotOfferedASecondRespawn) {
    OpenGate();
    LoadGameplay();
    // Made available before the death, since the respawn offer is expected as soon as Die returns.
    Mediation().SetAvailable(engine::AdFormat::Incentivized, true);
    GM().PlayGame();
    Frame();
    Die(4);
    EXPECT_TRUE(Shown(GM().RespawnButton));
    EXPECT_TRUE(Clickable(GM().RespawnButton));

    // Only asks for the video; the respawn follows once the adapter reports it watched and a frame
    // has passed.
    GM().ShowRespawnAd();
    EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Incentivized), 1);
    Adapter().OnVideoWatched.Raise();  // the SDK reports the video watched to the end
    Frame();
    EXPECT_EQ(CountLogged("Last reward: Respawn"), 1);
    EXPECT_EQ(GM().currentState, GameState::Gameplay);
    EXPECT_EQ(Hits().back().action, "Respawned");
    EXPECT_EQ(Hits().back().label, "");

    Die(6);  // the score runs on from 4
    // Each death pays the whole score reached, so 4 and then 6 give 10, although the score went up
    // by only 2 after the respawn. Each death also counts as a play.
    EXPECT_EQ(GM().Coins, 10);
    EXPECT_EQ(GM().TimesPlayed, 2);
    EXPECT_FALSE(Shown(GM().RespawnButton));
    EXPECT_FALSE(Clickable(GM().RespawnButton));
}

TEST_F(GameManagerTest, AdvertOffersFollowRegionConsentVideoAndNetwork) {
    // The first five flags are inputs, the last three the offers expected. Both video offers need
    // the region answer, a network, a loaded video and, inside the area, a picked consent; the
    // house advert needs just the region answer and a network. So "inside, not answered" still
    // shows the house advert.
    const struct {
        const char* name;
        bool answered, inArea, picked, video, online;
        bool respawn, earnCoins, houseAd;
    } cases[] = {
        {"before the region answer", false, false, false, true, true, false, false, false},
        {"outside the area", true, false, false, true, true, true, true, true},
        {"inside, not answered", true, true, false, true, true, false, false, true},
        {"inside, answered", true, true, true, true, true, true, true, true},
        {"no video loaded", true, false, false, false, true, false, false, true},
        // A loaded video cannot be shown offline: no respawn offer that would do nothing.
        {"offline", true, false, false, true, false, false, false, false},
    };
    LoadGameplay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The region flags are static and outlive a case, so each pass sets all five inputs again
        // before the death that works out the offers.
        promo::BQConsentForm::downloadedEEALocation = c.answered;
        promo::BQConsentForm::isInEEAOrUnknown = c.inArea;
        E().prefs().SetInt("hasPickedConsent", c.picked ? 1 : 0);
        Mediation().SetAvailable(engine::AdFormat::Incentivized, c.video);
        SetOnline(c.online);
        Die(1);
        EXPECT_EQ(Shown(GM().RespawnButton), c.respawn);
        EXPECT_EQ(Clickable(GM().RespawnButton), c.respawn);
        EXPECT_EQ(Shown(GM().InterstitialRewardVideo), c.earnCoins);
        EXPECT_EQ(Shown(GM().HouseAd), c.houseAd);
    }
}

TEST_F(GameManagerTest, CountdownRunsOnlyDuringARunAndOnTheDeathScreen) {
    LoadGameplay();
    // Read from the timer and not assumed; the two seconds spent in the menu must leave it exactly
    // as it was.
    const float start = Timer().AdvertTimer;
    RunSeconds(2);
    EXPECT_EQ(Timer().AdvertTimer, start);

    GM().PlayGame();
    Frame();  // the run switches the countdown on
    RunSeconds(2);
    EXPECT_NEAR(Timer().AdvertTimer, start - 2, 1e-3);
    Die(1);
    RunSeconds(1);
    // Two seconds of the run and one on the death screen make 3, and the extra 1/60 is the single
    // frame that passes with the death. The tolerance is far smaller than a frame, so one frame
    // too many or too few would fail.
    EXPECT_NEAR(Timer().AdvertTimer, start - 3 - 1.0 / 60, 1e-3);
}

TEST_F(GameManagerTest, CountdownRestartsAtSixtyWhenNoInterstitialCanBeShown) {
    // Each of the first three cases has its own reason why no advert can be shown. The offline one
    // has an interstitial loaded, so a loaded advert alone is not enough.
    const struct {
        const char* name;
        bool inArea, online, loaded, restarts;
    } cases[] = {
        {"no interstitial loaded", false, true, false, true},
        {"consent missing in the area", true, true, true, true},
        {"offline", false, false, true, true},
        {"ready", false, true, true, false},  // last: it leaves the countdown stopped
    };
    LoadGameplay();
    GM().PlayGame();
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        promo::BQConsentForm::isInEEAOrUnknown = c.inArea;
        SetOnline(c.online);
        Mediation().SetAvailable(engine::AdFormat::Interstitial, c.loaded);
        const int fetches = Mediation().fetches(engine::AdFormat::Interstitial);
        // Just above the five-second mark: one frame of 1/60 takes it to about 4.99, so the
        // decision falls in the very next frame.
        Timer().AdvertTimer = 5.01f;
        GM().Score = 42;
        // A marker for whether the state view ran: after a restart it survives that frame and is
        // replaced by "42" in the following one, while in the ready case it is replaced at once.
        GM().scoreText->text = "stale";
        Frame();
        if (c.restarts) {
            EXPECT_EQ(Timer().AdvertTimer, 60);
            EXPECT_TRUE(Timer().useTimer);
            EXPECT_FALSE(Timer().processingAd);
            EXPECT_EQ(Mediation().fetches(engine::AdFormat::Interstitial), fetches + 1);
            EXPECT_EQ(GM().scoreText->text, "stale");  // the state view waited a frame
            Frame();
        } else {
            EXPECT_TRUE(Timer().processingAd);
            EXPECT_LE(Timer().AdvertTimer, 5);
        }
        EXPECT_EQ(GM().scoreText->text, "42");
    }
}

TEST_F(GameManagerTest, ArmedInterstitialIsAskedForBeforeTheRestartReload) {
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed);
        OpenGate();
        LoadGameplay();
        Mediation().SetAvailable(engine::AdFormat::Interstitial, true);
        // The mediation counters run on through both passes, so each pass compares against its own
        // starting counts.
        const int shows = Mediation().showRequests(engine::AdFormat::Interstitial);
        const int fetches = Mediation().fetches(engine::AdFormat::Interstitial);
        // Without this the countdown is still far above five when the player dies, and nothing
        // gets armed.
        if (armed) Timer().AdvertTimer = 5;
        GM().PlayGame();
        Frame();
        Die(3);
        EXPECT_EQ(Timer().showingAd, armed);

        // Turns empty when the old manager is destroyed, which proves below that the restart
        // really reloaded the scene.
        Ref<GameManager> old(&GM());
        camera->ResetGame();
        // Checked before any frame passes: the request and the save both have to happen inside
        // ResetGame, ahead of the reload that removes this manager.
        EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Interstitial),
                  shows + (armed ? 1 : 0));
        EXPECT_EQ(E().prefs().GetInt("Currency"), GM().Coins);
        EXPECT_FALSE(E().prefs().HasUnsavedChanges());
        Frames(2);
        EXPECT_FALSE(old);
        EXPECT_EQ(GM().currentState, GameState::Menu);
        if (armed) {
            // Asked for at the restart, so the next one is a whole countdown away.
            EXPECT_FALSE(Timer().showingAd);
            EXPECT_FALSE(Timer().processingAd);
            // The tolerance of 0.05 leaves room for the couple of frames spent on the reload.
            EXPECT_NEAR(Timer().AdvertTimer, 60, 0.05);
            EXPECT_EQ(Mediation().fetches(engine::AdFormat::Interstitial), fetches + 1);
        }
    }
}

TEST_F(GameManagerTest, CountdownCarriesOverTheRestartReload) {
    firstCountdown = 30;
    LoadGameplay();
    GM().PlayGame();
    Frame();
    RunSeconds(10);
    Die(1);
    // About 20 seconds are left of the 30, well away from the first countdown, so a timer that
    // started afresh after the reload could not pass for one that carried on.
    const float left = Timer().AdvertTimer;
    Ref<game::AdvertTimeManager> old(&Timer());

    camera->ResetGame();
    Frames(2);
    // The timer object is a new one, so the remaining time was handed over and did not simply stay
    // in place.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Timer().gameObject()->keptAcrossLoads());
    EXPECT_NEAR(Timer().AdvertTimer, left, 0.05);
    RunSeconds(3);  // menu time does not count
    EXPECT_NEAR(Timer().AdvertTimer, left, 0.05);
}

TEST_F(GameManagerTest, RateMePromptAtExactlyThreePlaysOnlineAndUnrated) {
    // The first case meets every condition; each of the others changes exactly one of them, with 2
    // and 4 plays on either side of the three that count.
    const struct {
        int plays;
        bool online, rated, inMenu, shown;
    } cases[] = {
        {3, true, false, true, true},  {2, true, false, true, false},
        {4, true, false, true, false}, {3, false, false, true, false},
        {3, true, true, true, false},  {3, true, false, false, false},
    };
    LoadGameplay();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plays << c.online << c.rated << c.inMenu);
        GM().TimesPlayed = c.plays;
        GM().hasRated = c.rated;
        GM().currentState = c.inMenu ? GameState::Menu : GameState::Gameplay;
        SetOnline(c.online);
        // Hidden before the frame, so that a prompt left open by an earlier case is not taken for
        // a new one.
        GM().RateMeMenu->SetActive(false);
        Frame();
        EXPECT_EQ(Shown(GM().RateMeMenu), c.shown);
    }
}

TEST_F(GameManagerTest, ShopTutorialLocksTheMenuAfterTheFirstDeathUntilUsed) {
    LoadGameplay();
    GM().PlayGame();
    Frame();
    // Brings the play count to one, the count at which the tutorial takes hold of the menu after
    // the reload.
    Die(2);
    camera->ResetGame();
    Frames(2);

    for (auto* b :
         {&GM().PlayGameBttn, &GM().SettingsBttn, &GM().EarnCoinsBttn, &GM().ShopBackBttn})
        EXPECT_FALSE((*b)->interactable);
    EXPECT_TRUE(Shown(GM().ShopTutorialHand));
    EXPECT_TRUE(Shown(GM().ShopTutorialPonyHand));

    camera->OpenShop();
    Frame();
    GM().ShopTutorialDisable();
    Frame();
    EXPECT_FALSE(GM().shopTutorial);
    for (auto* b : {&GM().PlayGameBttn, &GM().SettingsBttn, &GM().EarnCoinsBttn})
        EXPECT_TRUE((*b)->interactable);
    EXPECT_FALSE(Shown(GM().ShopTutorialHand));
    EXPECT_FALSE(Shown(GM().ShopTutorialPonyHand));
    EXPECT_TRUE(Shown(GM().ShopTutorialBuyHand));
    // Using the tutorial frees the menu buttons at once, but the way back out of the shop stays
    // locked until the shop has been closed and a frame has passed.
    EXPECT_FALSE(GM().ShopBackBttn->interactable);  // until the menu is back

    camera->CloseShop();
    Frame();
    EXPECT_TRUE(GM().ShopBackBttn->interactable);
}

TEST_F(GameManagerTest, ShopTutorialIsIdleAtOtherPlayCounts) {
    for (int plays : {0, 2}) {
        SCOPED_TRACE(plays);
        // Stored before each load, because the play count comes from the preferences. 0 and 2 are
        // the neighbours of the count that starts the tutorial.
        E().prefs().SetInt("TimesPlayed", plays);
        LoadGameplay();
        EXPECT_TRUE(GM().PlayGameBttn->interactable);
        EXPECT_TRUE(GM().ShopBackBttn->interactable);
        EXPECT_FALSE(Shown(GM().ShopTutorialHand));
        // Outside the tutorial this call changes nothing, so the tutorial is not used up before
        // the player has seen it.
        GM().ShopTutorialDisable();
        EXPECT_TRUE(GM().shopTutorial);
        EXPECT_FALSE(Shown(GM().ShopTutorialBuyHand));
    }
}

TEST_F(GameManagerTest, NewestManagerReplacesTheOlder) {
    LoadGameplay();
    Ref<GameManager> first(&GM());
    Ref<SceneObject> firstObject(GM().gameObject());

    auto* second = SceneObject::Create("GameManager")->AddComponent<GameManager>();
    // The newcomer takes over as soon as it is added, before any frame; the older one and its
    // whole object are gone after the next frame.
    EXPECT_EQ(GameManager::instance.get(), second);
    Frame();
    EXPECT_FALSE(firstObject);
    EXPECT_FALSE(first);
    EXPECT_EQ(GameManager::instance.get(), second);
}

TEST_F(GameManagerTest, ShopAndSettingsNavigation) {
    LoadGameplay();
    GM().ShowNotification = true;
    Frame();
    EXPECT_TRUE(Shown(GM().ShopNotification));

    GM().OpenShop();
    Frame();
    EXPECT_EQ(GM().currentState, GameState::Shopping);
    // Opening the shop also clears the notification flag, so the badge does not come back by
    // itself in the menu.
    EXPECT_FALSE(GM().ShowNotification);
    EXPECT_FALSE(Shown(GM().ShopNotification));
    EXPECT_TRUE(Shown(GM().ShopMenu));
    EXPECT_FALSE(Shown(GM().GameParent));
    EXPECT_FALSE(Shown(GM().StartingUIObject));
    EXPECT_EQ(Hits().back().page, "Shop");

    GM().CloseShop();
    Frame();
    EXPECT_EQ(GM().currentState, GameState::Menu);
    EXPECT_TRUE(Shown(GM().GameParent));
    EXPECT_FALSE(Shown(GM().ShopMenu));
    EXPECT_TRUE(Shown(GM().StartingUIObject));

    GM().OpenSettings();
    // The settings panel opens and closes within the call itself, so no frame is needed before
    // looking at it.
    EXPECT_TRUE(Shown(GM().SettingsParent));
    EXPECT_EQ(Hits().back().page, "Settings");
    GM().CloseSettings();
    EXPECT_FALSE(Shown(GM().SettingsParent));

    GM().OpenLink("https://example.com/terms");
    ASSERT_FALSE(OS().openedLinks().empty());
    EXPECT_EQ(OS().openedLinks().back(), "https://example.com/terms");
}

TEST_F(GameManagerTest, SoundSettingsApplyToTheirSources) {
    LoadGameplay();
    auto clip = std::make_shared<engine::AudioClip>();
    GM().PlaySFX(clip);
    EXPECT_EQ(GM().mainAS->oneShotCount(), 1);
    GM().MuteSFX = true;
    GM().PlaySFX(clip);
    // The mute flag alone keeps PlaySFX from adding a sound, even before MuteSFXPlayer has applied
    // it to the source.
    EXPECT_EQ(GM().mainAS->oneShotCount(), 1);
    GM().MuteSFXPlayer();
    EXPECT_FALSE(GM().mainAS->enabled());
    GM().MuteMusic = true;
    GM().MuteMusicPlayer();
    EXPECT_FALSE(GM().musicAS->enabled());
    GM().MuteMusic = false;
    GM().MuteMusicPlayer();
    EXPECT_TRUE(GM().musicAS->enabled());

    // Unmuted again so that the call below is not stopped by the flag and really meets the missing
    // source.
    GM().MuteSFX = false;
    GM().mainAS.reset();
    GM().PlaySFX(clip);  // no source: nothing to play on
    Frame();
}

TEST_F(GameManagerTest, BannerIsAskedForTwoAndAHalfSecondsAfterTheFirstRun) {
    OpenGate();
    LoadGameplay();
    // 2.3 seconds stay short of the mark and the further 0.3 reach 2.6, which leaves some margin
    // for the frame already spent in LoadGameplay.
    RunSeconds(2.3);
    EXPECT_EQ(Mediation().bannerShowRequests(), 0);
    RunSeconds(0.3);
    EXPECT_EQ(Mediation().bannerShowRequests(), 1);
}

TEST_F(GameManagerTest, WithoutTheCharacterOnlyTheStateViewIsSkipped) {
    // Read by the load, so it has to come first. Player() must not be used in this test, since it
    // dereferences the character that is left out.
    withPlayer = false;
    LoadGameplay();
    GM().PlayGame();
    GM().ShowNotification = true;
    Frame();
    // The run has started, yet the menu is still shown, because the state view that would hide it
    // needs the character. The notification badge is still updated.
    EXPECT_TRUE(Shown(GM().StartingUIObject));
    EXPECT_FALSE(Shown(GM().gameplayCoinsTextParent));
    EXPECT_TRUE(Shown(GM().ShopNotification));
    Die(3);
    EXPECT_EQ(Hits().back().label, "Score: 3 || Coins: 0");
    // The score is paid without a character too; only the run's coins are missing and are reported
    // as 0.
    EXPECT_EQ(GM().Coins, 3);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(GameManagerTest, TheInterstitialIsArmedOnlyOnTheDeathScreen) {
    OpenGate();
    LoadGameplay();
    Mediation().SetAvailable(engine::AdFormat::Interstitial, true);
    // Already at the threshold when the run starts, so the advert is being processed within a few
    // frames and then has to wait for the death.
    Timer().AdvertTimer = 5;
    GM().PlayGame();
    Frames(3);
    EXPECT_TRUE(Timer().processingAd);
    EXPECT_FALSE(Timer().showingAd);  // never in the middle of a run
    Die(2);
    EXPECT_TRUE(Timer().showingAd);
}

TEST_F(GameManagerTest, ARespawnKeepsTheRunsPowerupsAndCoinsAndAReloadForgetsIt) {
    LoadGameplay();
    GM().PlayGame();
    Frame();
    Player().doubleCoinsPowerup = Player().rainbowShieldPowerup = Player().coinPlatformPowerup =
        true;
    Player().coinsThisGame = 7;
    Die(3);
    // Called directly, without a rewarded video, because only what the respawn keeps matters here.
    GM().RespawnPlayer();
    Frame();
    EXPECT_TRUE(GM().hasRespawned);
    EXPECT_TRUE(Player().doubleCoinsPowerup && Player().rainbowShieldPowerup &&
                Player().coinPlatformPowerup);
    EXPECT_EQ(Player().coinsThisGame, 7);
    GM().ResetGame();
    Frames(2);
    EXPECT_FALSE(GM().hasRespawned);  // the next run may be offered a respawn again
}

TEST_F(GameManagerTest, TheTowerDoesNotTurnWhileTheShopIsOpen) {
    // Here the tower stays active behind the shop, so only the state keeps it still.
    LoadGameplay();
    GM().PlayGame();
    Frame();
    GM().OpenShop();
    Frame();
    auto* helix = GM().helix.get();
    float start = helix->transform()->rotation().YawDegrees();
    E().input().FingerDown(0, {400, 700});
    Frame();
    // Each move gets a frame of its own, so the input sees a steady drag of 100 and then another
    // 100 to the left, which the tower has to ignore.
    for (float x : {300.0f, 200.0f}) {
        E().input().FingerMove(0, {x, 700});
        Frame();
    }
    EXPECT_FLOAT_EQ(helix->transform()->rotation().YawDegrees(), start);
}

TEST_F(GameManagerTest, TheShopsSettingsOpenWithTheirPageView) {
    LoadGameplay();
    auto* panel = engine::SceneObject::Create("ShopSettings");
    // Hidden first, so that the panel being active afterwards can only be the work of
    // OpenShopSettings.
    panel->SetActive(false);
    GM().OpenShopSettings(panel);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Hits().back().kind, testing_support::AnalyticsHit::Kind::PageView);
    EXPECT_EQ(Hits().back().page, "Settings");
}

}  // namespace
}  // namespace game_test
