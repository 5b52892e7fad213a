// The bot plays the real scene as a player would, run after run, watched as the headless runner
// watches it.
#include "SceneFixture.h"
#include "app/bot/AutoplayBot.h"
#include "app/stats/PlayObserver.h"
#include "engine/SceneLoader.h"

namespace game_test {
namespace {

class AutoplayTest : public SceneFixture {};

TEST_F(AutoplayTest, PlaysManyRunsWithoutErrors) {
    tools::AutoplayBot bot(3);
    tools::PlayObserver observer(3, {});
    std::vector<tools::RunRecord> runs;
    observer.onRun = [&](const tools::RunRecord& r) { runs.push_back(r); };
    for (int i = 0; i < 60 * 60 * 15; ++i) {
        observer.Look();
        bot.Tick();
        Frame();
    }
    observer.Finish();
    const tools::PlayTally t = observer.Tally();
    EXPECT_GE(t.plays, 3);
    EXPECT_GE(t.bestScore, 30);  // difficulty rises through the pools and bands
    EXPECT_GT(t.smashed, 0);
    EXPECT_GT(t.totalScore, t.bestScore);
    EXPECT_EQ(t.coins, GM().Coins);
    EXPECT_GT(bot.taps(), 0);
    EXPECT_EQ(E().scenes().loadCount(), t.plays + 1);  // every death ended with a restart
    EXPECT_TRUE(ErrorLinesBesideTheFeed().empty()) << ErrorLinesBesideTheFeed().front();

    // The runs cut the same play: one record per death and the open run at the end, each a
    // share of the process's figures, and each death on a layout of the shipped pools.
    ASSERT_EQ(static_cast<long>(runs.size()), t.plays + 1);
    long smashes = 0, powerups = 0, score = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const tools::RunRecord& r = runs[i];
        SCOPED_TRACE("run " + std::to_string(r.run));
        EXPECT_EQ(r.run, static_cast<long>(i) + 1);
        EXPECT_EQ(r.died, i + 1 < runs.size());
        EXPECT_LE(r.startSeconds, r.endSeconds);
        if (i > 0) {
            EXPECT_GE(r.startSeconds, runs[i - 1].endSeconds);
        }
        if (r.died) {
            EXPECT_TRUE(r.layout.rfind("Easy", 0) == 0 || r.layout.rfind("Regular", 0) == 0 ||
                        r.layout.rfind("Hard", 0) == 0)
                << r.layout;
            EXPECT_GE(r.band, 0);
            score += r.score;
        }
        EXPECT_FALSE(r.respawnTaken);  // offline, no video to pay for one
        smashes += r.smashes;
        powerups += r.doubleCoins + r.shields + r.coinPlatforms;
    }
    EXPECT_EQ(smashes, t.smashed);
    EXPECT_EQ(powerups, t.powerups);
    EXPECT_EQ(score, t.totalScore);
    EXPECT_EQ(runs.back().coins, t.coins);
}

TEST(PlayerSettingsTest, SettingsAreReadAndTheMistakeRateFallsOverTheFirstRuns) {
    const tools::PlayerSettings shipped;
    const auto read = tools::PlayerSettings::Parse(
        R"({"mistake_rate": 0.1, "first_mistake_rate": 0.4, "learning_runs": 30,
            "reaction_frames": 8, "respawn_rate": 0, "earn_coins_rate": 1, "shop_rate": 0.5,
            "shop_at_coins": 250, "consent_yes_rate": 0.9})");
    EXPECT_EQ(read.reactionFrames, 8);
    EXPECT_EQ(read.respawnRate, 0);
    EXPECT_EQ(read.earnCoinsRate, 1);
    EXPECT_EQ(read.shopRate, 0.5);
    EXPECT_EQ(read.shopAtCoins, 250);
    EXPECT_EQ(read.consentYesRate, 0.9);
    const struct {
        long runs;
        double learnt, fixed;
    } cases[] = {{0, 0.4, 0.12}, {15, 0.25, 0.12}, {30, 0.1, 0.12}, {500, 0.1, 0.12}};
    for (auto c : cases) {
        EXPECT_NEAR(read.MistakeRateAfter(c.runs), c.learnt, 1e-12) << c.runs;
        EXPECT_EQ(shipped.MistakeRateAfter(c.runs), c.fixed) << c.runs;
    }
    EXPECT_EQ(tools::PlayerSettings::Parse("{}").mistakeRate, 0.12);
    const auto quits = tools::PlayerSettings::Parse(
        R"({"quit_after_frustration": 0.25, "frustration_share": 0.6})");
    EXPECT_EQ(quits.quitAfterFrustration, 0.25);
    EXPECT_EQ(quits.frustrationShare, 0.6);
    EXPECT_EQ(shipped.quitAfterFrustration, 0);
    for (const char* bad : {R"({"learning_runs": -1})", R"({"reaction_frames": 1.5})",
                            R"({"shop_rate": "often"})", "{", "3"})
        EXPECT_THROW(tools::PlayerSettings::Parse(bad), std::runtime_error) << bad;
}

// A player sure to quit after any death short of its high score quits at the first such death,
// on the death screen, and not before.
TEST_F(AutoplayTest, AFrustratedPlayerQuitsAfterARunShortOfItsBest) {
    tools::PlayerSettings settings;
    settings.quitAfterFrustration = 1;
    settings.frustrationShare = 1;
    tools::AutoplayBot bot(9, settings);
    int deaths = 0, lastScore = -1;
    bool wasDead = false;
    for (int i = 0; i < 60 * 60 * 10 && !bot.wantsToQuit(); ++i) {
        const bool dead = GM().currentState == game::GameState::Respawning;
        if (dead && !wasDead) {
            ++deaths;
            lastScore = GM().Score;
        }
        wasDead = dead;
        bot.Tick();
        Frame();
    }
    ASSERT_TRUE(bot.wantsToQuit());
    EXPECT_GE(deaths, 2);
    EXPECT_LT(lastScore, GM().highScore);
    EXPECT_EQ(GM().currentState, game::GameState::Respawning);
    const long taps = bot.taps();
    for (int i = 0; i < 120; ++i) {
        bot.Tick();
        Frame();
    }
    EXPECT_EQ(bot.taps(), taps);  // it does nothing more
}

// Four minutes by a careless, slow player, then four by a careful, quick one: skill shows.
TEST_F(AutoplayTest, ASkilledPlayerGetsFurtherThanACarelessSlowOne) {
    auto play = [&](const tools::PlayerSettings& settings) {
        tools::AutoplayBot bot(5, settings);
        tools::PlayObserver observer(5, {});
        for (int i = 0; i < 60 * 60 * 4; ++i) {
            observer.Look();
            bot.Tick();
            Frame();
        }
        observer.Finish();
        return observer.Tally();
    };
    tools::PlayerSettings careless;
    careless.mistakeRate = 0.4;
    careless.reactionFrames = 20;
    tools::PlayerSettings careful;
    careful.mistakeRate = 0.02;
    const tools::PlayTally bad = play(careless), good = play(careful);
    EXPECT_GT(bad.plays, good.plays);
    EXPECT_GT(good.totalScore / std::max(1L, good.plays), bad.totalScore / std::max(1L, bad.plays));
}

}  // namespace
}  // namespace game_test
