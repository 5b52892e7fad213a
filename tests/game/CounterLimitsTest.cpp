// Progress counters stored at the largest int stay there through a run; nothing wraps negative.
#include <climits>

#include "SceneFixture.h"
#include "engine/PreferenceStore.h"
#include "engine/RigidBody.h"

namespace game_test {
namespace {

class CounterLimitsTest : public SceneFixture {};

TEST_F(CounterLimitsTest, CountersAtTheLimitStayThere) {
    const char* keys[] = {"Currency",    "Highscore",       "PowerupsUsed",
                          "TimesPlayed", "PlatformsSmahed", "FinalWorldReach"};
    for (const char* key : keys) E().prefs().SetInt(key, INT_MAX);
    GM().LoadGame();
    GM().PlayGame();

    // A goal at the top score, a coin, a power-up, a smash and a final-world ring.
    GM().Score = INT_MAX - 1;
    for (const char* name : {"GoalTrigger", "Coin", "Powerup_2x"}) {
        VolumeAtPlayer(name);
        Frames(2);
    }
    EXPECT_EQ(GM().Score, INT_MAX);
    ForceLayout(0, "BasePlatform");
    Player().GoalCombo = 3;
    ASSERT_TRUE(RunUntil([&] { return Player().rb->velocity.y > 0; }, 1.0));
    GM().Score = Ring(1).Mods.at(3).minScore;
    Ring(1).RepositionPlatform();
    // A death pays the score out and counts the play.
    GM().Score = 50;
    GM().OnPlayerDeath();
    GM().AddCoins(100);
    GM().SaveGame();
    for (const char* key : keys) EXPECT_EQ(E().prefs().GetInt(key), INT_MAX) << key;
}

}  // namespace
}  // namespace game_test
