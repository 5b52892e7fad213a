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

}  // namespace
}  // namespace game_test
