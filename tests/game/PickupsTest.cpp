// Trigger volumes in the real scene: goals, coins and the three power-ups with their timers.
#include <ostream>

#include "SceneFixture.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Collider.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"

namespace game_test {
namespace {

// Two ways of meeting a trigger are used here. Take forces the Gameplay state for two frames round
// a volume placed on the character, while the tests that call PlayGame let it fall onto rings with
// forced layouts.
class PickupsTest : public SceneFixture {
  protected:
    // Meets a volume during a run and runs the physics step that reports it; the character then
    // rests again, so a test can go on for seconds without it falling onto the tower.
    void Take(const std::string& name) {
        // The old state is put back instead of a fixed one, so a test in the menu goes on in the
        // menu. Gameplay has to be set before the frames run, as volumes met in the menu, while
        // respawning or in the shop are left alone.
        game::GameState was = GM().currentState;
        GM().currentState = game::GameState::Gameplay;
        VolumeAtPlayer(name);
        Frames(2);
        GM().currentState = was;
    }
    // The label must be active as well as hold the words, because a hidden label could still carry
    // its last text. A character without the label counts as showing nothing.
    bool CentreShows(const std::string& text) {
        auto& t = Player().PowerupCollectText;
        return t && t->gameObject()->activeSelf() && t->text == text;
    }
};

TEST_F(PickupsTest, PassingAGapScoresWithAPopupAndSwitchesTheRingOff) {
    ForceLayout(0, "GoalTrigger");
    GM().PlayGame();
    // Stopping at the very frame the score changes leaves the popup alive for the checks below; a
    // fixed wait could outlast it.
    ASSERT_TRUE(RunUntil([&] { return GM().Score == 1; }, 1.5));
    EXPECT_EQ(Player().GoalCombo, 1);
    engine::SceneObject* popup = E().FindObject("PopupText");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetComponent<engine::Text>()->text, "+1");
    EXPECT_TRUE(popup->transform().IsChildOf(&Player().worldCanvas->transform()));
    // Once scored, the ring can no longer be hit: the colliders of its base platforms are off,
    // though the objects remain.
    for (auto& r : Ring(0).BasePlatforms)
        EXPECT_FALSE(r->GetComponent<engine::Collider>()->enabled());
    RunSeconds(1.05);
    EXPECT_EQ(Count("PopupText"), 0);
}

struct HighscoreCase {
    int highScore, scoreBefore;
    // Whether the message is due after the goal has added its one point to scoreBefore.
    bool shows;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// HighscoreCase.
void PrintTo(const HighscoreCase& c, std::ostream* os) {
    *os << "best " << c.highScore << ", score " << c.scoreBefore << (c.shows ? ", shows" : "");
}

// SceneFixture already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in a second one.
class NewHighscoreTest : public PickupsTest, public ::testing::WithParamInterface<HighscoreCase> {};

TEST_P(NewHighscoreTest, ShowsOnlyWhenThePreviousBestIsFirstPassed) {
    const HighscoreCase& c = GetParam();
    GM().highScore = c.highScore;
    GM().Score = c.scoreBefore;
    Take("GoalTrigger");
    EXPECT_EQ(GM().Score, c.scoreBefore + 1);
    EXPECT_EQ(CentreShows("NEW HIGHSCORE"), c.shows);
}

// With a best of 12, going from 11 to 12 only equals it, 12 to 13 passes it, and 13 to 14 comes
// after it was passed. With a best of 0 there is no earlier record, so 0 to 1 stays silent.
INSTANTIATE_TEST_SUITE_P(PickupsTest, NewHighscoreTest,
                         ::testing::Values(HighscoreCase{12, 11, false},
                                           HighscoreCase{12, 12, true},
                                           HighscoreCase{12, 13, false},
                                           HighscoreCase{0, 0, false}),
                         [](const ::testing::TestParamInfo<HighscoreCase>& p) {
                             // Gives names such as High12Before11. Test names must be unique, so
                             // two rows may not share both numbers.
                             return "High" + std::to_string(p.param.highScore) + "Before" +
                                    std::to_string(p.param.scoreBefore);
                         });

TEST_F(PickupsTest, NothingIsPickedUpOutsideARun) {
    using S = game::GameState;
    for (S state : {S::Menu, S::Respawning, S::Shopping}) {
        for (const char* name : {"Coin", "Powerup_2x", "Powerup_Shield", "Powerup_CoinPlatforms"}) {
            SCOPED_TRACE(std::string(name) + " in state " +
                         std::to_string(static_cast<int>(state)));
            GM().currentState = state;
            int coins = GM().Coins, used = GM().PowerupsUsed;
            engine::SceneObject* volume = VolumeAtPlayer(name);
            Frames(2);
            EXPECT_TRUE(volume->activeSelf());
            EXPECT_EQ(GM().Coins, coins);
            EXPECT_EQ(GM().PowerupsUsed, used);
            EXPECT_EQ(Player().coinsThisGame, 0);
            EXPECT_FALSE(Player().doubleCoinsPowerup || Player().rainbowShieldPowerup ||
                         Player().coinPlatformPowerup);
            // Removed so that the next case meets its own volume only.
            engine::SceneObject::Destroy(volume);
        }
    }
}

TEST_F(PickupsTest, CoinsRaiseThePitchAndDoubleCoinsCountTwiceInTheRunOnly) {
    int coins = GM().Coins;
    for (int i = 0; i < 5; ++i) Take("Coin");
    EXPECT_EQ(Player().coinsThisGame, 5);
    EXPECT_EQ(GM().Coins, coins + 5);
    // Five coins make five steps of 0.05 above 1. The tolerance allows for rounding in the float
    // sums.
    EXPECT_NEAR(GM().mainAS->pitch, 1.25f, 1e-4f);
    EXPECT_EQ(Count("CoinEffect"), 5);

    Take("Powerup_2x");
    EXPECT_TRUE(Player().doubleCoinsPowerup);
    Take("Coin");
    // The doubled coin adds two to the run's count, 5 + 2 = 7, but one to the balance, 5 + 1 = 6.
    EXPECT_EQ(Player().coinsThisGame, 7);
    EXPECT_EQ(GM().Coins, coins + 6);
    EXPECT_EQ(GM().PowerupsUsed, 1);

    // The next segment contact sets the pitch back.
    GM().PlayGame();
    ASSERT_TRUE(RunUntil([&] { return Player().hitCollider; }, 1.0));
    EXPECT_FLOAT_EQ(GM().mainAS->pitch, 1.0f);
}

TEST_F(PickupsTest, ARepeatedPowerupDoesNotExtendItsEffect) {
    double start = E().time();
    Take("Powerup_2x");
    // Waits are worked out from the start time because Take itself uses up frames; this way the
    // marks at 10 s and 14.9 s do not drift.
    RunSeconds(10 - (E().time() - start));
    Take("Powerup_2x");
    RunSeconds(14.9 - (E().time() - start));
    EXPECT_TRUE(Player().doubleCoinsPowerup);
    // This crosses 15 s after the first pickup. Had the second one at 10 s restarted the timer,
    // the effect would run on to 25 s.
    RunSeconds(0.2);
    EXPECT_FALSE(Player().doubleCoinsPowerup);

    start = E().time();
    Take("Powerup_Shield");
    EXPECT_TRUE(CentreShows("RAINBOW SHIELD"));
    EXPECT_TRUE(Player().RainbowTimer->gameObject()->activeSelf());
    EXPECT_EQ(Player().RainbowTimer->currentState(), "Timer");
    RunSeconds(1.05);
    EXPECT_FALSE(Player().PowerupCollectText->gameObject()->activeSelf());
    RunSeconds(5 - (E().time() - start));
    Take("Powerup_Shield");
    // Same pattern for the shield: taken at 0 and 5 s, still on at 19.9 s and off just after 20 s,
    // not at 25 s.
    RunSeconds(19.9 - (E().time() - start));
    EXPECT_TRUE(Player().rainbowShieldPowerup);
    // The shield's look is on every model while it lasts.
    EXPECT_EQ(Player().DogInGameRend->material(), Player().RainbowMat);
    RunSeconds(0.2);
    EXPECT_FALSE(Player().rainbowShieldPowerup);
    EXPECT_FALSE(Player().RainbowTimer->gameObject()->activeSelf());
    Frames(2);
    EXPECT_EQ(Player().DogInGameRend->material(), Player().DogSkins[0]);
    // Two of each were taken, and a repeat counts as used even though it extends nothing.
    EXPECT_EQ(GM().PowerupsUsed, 4);
}

TEST_F(PickupsTest, CoinPlatformsTurnEveryRingAndLastForAWhile) {
    Take("Powerup_CoinPlatforms");
    EXPECT_TRUE(CentreShows("COIN PLATFORMS"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Ring(i).CoinPlatform->activeSelf());
        for (auto& c : Ring(i).CoinPlatformCoins) EXPECT_TRUE(c->activeSelf());
        for (auto& l : Ring(i).EasyPlatforms) EXPECT_FALSE(l->activeSelf());
    }
    // While it lasts a recycled ring comes back as a coin platform; afterwards as a regular one.
    EXPECT_TRUE(Player().coinPlatformPowerup);
    // Called directly, so the test need not wait for a fall to recycle the ring.
    Ring(0).RepositionPlatform();
    EXPECT_TRUE(Ring(0).CoinPlatform->activeSelf());
    // The length is read from the character, so tuning it does not break the test.
    RunSeconds(Player().CoinPlatformDuration + 0.1);
    EXPECT_FALSE(Player().coinPlatformPowerup);
    Ring(0).RepositionPlatform();
    EXPECT_FALSE(Ring(0).CoinPlatform->activeSelf());
    for (auto& c : Ring(0).CoinPlatformCoins) EXPECT_FALSE(c->activeSelf());
}

}  // namespace
}  // namespace game_test
