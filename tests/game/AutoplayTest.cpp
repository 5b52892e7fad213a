// The bot plays the real scene as a player would, run after run.
#include "SceneFixture.h"
#include "engine/SceneLoader.h"
#include "game/RunRecord.h"
#include "tools/bot/AutoplayBot.h"

namespace game_test {
namespace {

class AutoplayTest : public SceneFixture {};

TEST_F(AutoplayTest, PlaysManyRunsWithoutErrors) {
    tools::AutoplayBot bot(3);
    const auto& rec = game::RunRecord::Get();
    for (int i = 0; i < 60 * 60 * 15; ++i) {
        bot.Tick();
        Frame();
    }
    EXPECT_GE(rec.plays, 3);
    EXPECT_GE(rec.bestScore, 30);  // difficulty rises through the pools and bands
    EXPECT_GT(rec.smashed, 0);
    EXPECT_GT(rec.totalScore, rec.bestScore);
    EXPECT_GT(bot.taps(), 0);
    EXPECT_EQ(E().scenes().loadCount(), rec.plays + 1);  // every death ended with a restart
    EXPECT_TRUE(ErrorLinesBesideTheFeed().empty()) << ErrorLinesBesideTheFeed().front();
}

}  // namespace
}  // namespace game_test
