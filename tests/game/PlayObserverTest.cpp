// The observer of the headless summary and the run records, over the real scene: it cuts play
// into runs from what the game does, with nothing in the game counting for it.
#include "SceneFixture.h"
#include "app/stats/PlayObserver.h"

namespace game_test {
namespace {

using game::GameState;

class PlayObserverTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        tools::PlayObserver::Sources s;
        s.interstitials = [this] { return interstitials; };
        s.rewarded = [] { return 5L; };
        s.analytics = [] { return 7L; };
        s.reminders = [] { return 3L; };
        observer.emplace(42, s);
        observer->onRun = [this](const tools::RunRecord& r) { runs.push_back(r); };
    }
    // Frames with a look between each, as the headless runner does.
    bool PlayUntil(GameState state, double seconds) {
        const double end = E().time() + seconds;
        while (E().time() < end) {
            observer->Look();
            if (GM().currentState == state) return true;
            Frame();
        }
        return false;
    }

    long interstitials = 0;
    std::optional<tools::PlayObserver> observer;
    std::vector<tools::RunRecord> runs;
};

TEST_F(PlayObserverTest, ADeathARespawnAndARestartMakeTwoRuns) {
    // Through the first ring, onto the second; after the respawn, onto the third.
    ForceLayout(0, "GoalTrigger");
    ForceLayout(1, "KillPlatform");
    ForceLayout(2, "KillPlatform");
    GM().Score = 26;
    GM().PlayGame();
    ASSERT_TRUE(PlayUntil(GameState::Gameplay, 0.1));
    VolumeAtPlayer("Powerup_2x");
    observer->Look();
    Frame();
    VolumeAtPlayer("Coin");  // shown twice on the card, credited once
    ASSERT_TRUE(PlayUntil(GameState::Respawning, 1.0));
    EXPECT_TRUE(runs.empty());  // the death screen waits for the answer to the offer
    interstitials = 1;          // shown after the death: not in its record
    GM().RespawnPlayer();
    ASSERT_TRUE(PlayUntil(GameState::Respawning, 2.0));
    ASSERT_EQ(runs.size(), 1u);
    GM().ResetGame();
    observer->Look();
    Frames(3);
    // In the menu: the free-coins video's 50 coins, then a purchase of 30; then a run cut short.
    ASSERT_TRUE(PlayUntil(GameState::Menu, 0.5));
    GM().AddCoins(50);
    observer->Look();
    Frame();
    GM().Coins -= 30;
    observer->Look();
    ForceLayout(0, "BasePlatform");
    GM().PlayGame();
    ASSERT_TRUE(PlayUntil(GameState::Gameplay, 0.1));
    observer->Finish();

    ASSERT_EQ(runs.size(), 3u);
    const tools::RunRecord &first = runs[0], &second = runs[1];
    EXPECT_EQ(first.seed, 42u);
    EXPECT_EQ(first.run, 1);
    EXPECT_TRUE(first.died);
    EXPECT_FALSE(first.continued);
    EXPECT_EQ(first.score, 27);
    EXPECT_EQ(first.layout, "TestLayout");
    EXPECT_EQ(first.band, 2);          // 25 to 45 in the shipped bands
    EXPECT_EQ(first.coinsEarned, 28);  // the coin, and a death pays the score in coins
    EXPECT_EQ(first.doubleCoins, 1);
    EXPECT_EQ(first.shields + first.coinPlatforms, 0);
    // Through one ring and onto the next, both at 27 points.
    EXPECT_EQ(first.rings, (std::map<std::string, long>{{"TestLayout", 2}}));
    EXPECT_EQ(first.bandRings, (std::vector<long>{0, 0, 2, 0}));
    EXPECT_FALSE(first.respawnOffered);  // the region never answered
    EXPECT_TRUE(first.respawnTaken);
    EXPECT_EQ(first.interstitials, 0);
    EXPECT_EQ(first.rewarded, 5);
    EXPECT_GT(first.endSeconds, first.startSeconds);

    EXPECT_EQ(second.run, 2);
    EXPECT_TRUE(second.died);
    EXPECT_TRUE(second.continued);
    EXPECT_FALSE(second.respawnTaken);
    EXPECT_EQ(second.doubleCoins, 0);
    EXPECT_EQ(second.interstitials, 1);
    EXPECT_GE(second.startSeconds, first.endSeconds);
    EXPECT_EQ(second.coins + 50 - 30, GM().Coins);

    // Where the coins came from, so far at each run's end: the respawned run's death paid its
    // 27 points again.
    const auto income = [](const tools::RunRecord& r) {
        return std::vector<long>{r.income.score,       r.income.respawnScore, r.income.pickups,
                                 r.income.doubleCoins, r.income.video,        r.spent};
    };
    EXPECT_EQ(income(first), (std::vector<long>{27, 0, 1, 0, 0, 0}));
    EXPECT_EQ(income(second), (std::vector<long>{27, 27, 1, 0, 0, 0}));
    EXPECT_EQ(income(runs[2]), (std::vector<long>{27, 27, 1, 0, 50, 30}));
    for (const auto& r : runs) {
        const auto& i = r.income;
        EXPECT_EQ(i.score + i.respawnScore + i.pickups + i.doubleCoins + i.video - r.spent, r.coins)
            << "run " << r.run;
    }

    const tools::PlayTally t = observer->Tally();
    EXPECT_EQ(t.plays, 2);  // the third run was cut by the end
    EXPECT_EQ(t.respawns, 1);
    EXPECT_EQ(t.totalScore, 54);
    EXPECT_EQ(t.bestScore, 27);
    EXPECT_EQ(t.powerups, 1);
    EXPECT_EQ(t.coins, GM().Coins);
    EXPECT_EQ(t.interstitials, 1);
    EXPECT_EQ(t.analytics, 7);
    EXPECT_EQ(t.reminders, 3);
}

TEST_F(PlayObserverTest, PlayThatEndsMidRunClosesTheRunWithoutADeath) {
    ForceLayout(0, "BasePlatform");
    GM().PlayGame();
    ASSERT_TRUE(PlayUntil(GameState::Gameplay, 0.1));
    RunSeconds(0.5);
    observer->Finish();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].died);
    EXPECT_EQ(runs[0].layout, "");
    EXPECT_EQ(runs[0].band, -1);
    EXPECT_EQ(observer->Tally().plays, 0);
    observer->Finish();  // a second end adds nothing
    EXPECT_EQ(runs.size(), 1u);
}

}  // namespace
}  // namespace game_test
