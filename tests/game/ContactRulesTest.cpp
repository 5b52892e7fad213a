// The character's solid contacts in the real scene: bounce, smash, death, shield, lock and respawn.
#include <ostream>

#include "SceneFixture.h"
#include "content/sounds/SoundFactory.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/AudioSystem.h"
#include "engine/RigidBody.h"

namespace game_test {
namespace {

class ContactRulesTest : public SceneFixture {
  protected:
    float RingHeight(int i) { return Ring(i).transform()->localPosition().y; }
    bool Bounced() { return Player().rb->velocity.y > 0; }
};

struct ContactCase {
    const char* segment;
    int combo;
    bool shield;
    bool dies;
    bool smashes;
    bool dust;
};

void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.segment << " at combo " << c.combo << (c.shield ? " with the shield" : "");
}

class SegmentContactTest : public ContactRulesTest,
                           public ::testing::WithParamInterface<ContactCase> {};

TEST_P(SegmentContactTest, FollowsTheComboAndShield) {
    const ContactCase& c = GetParam();
    ForceLayout(0, c.segment);
    Player().GoalCombo = c.combo;
    Player().rainbowShieldPowerup = c.shield;
    GM().PlayGame();
    ASSERT_TRUE(RunUntil(
        [&] { return Bounced() || GM().currentState == game::GameState::Respawning; }, 1.0));
    EXPECT_EQ(GM().currentState == game::GameState::Respawning, c.dies);
    EXPECT_EQ(GM().TimesPlayed, c.dies ? 1 : 0);
    EXPECT_EQ(GM().PlatformsSmashed, c.smashes ? 1 : 0);
    EXPECT_EQ(Player().GoalCombo, 0);
    EXPECT_TRUE(Player().hitCollider);
    // A smash or a death recycles the ring below the tower.
    EXPECT_EQ(RingHeight(0), (c.smashes || c.dies) ? -18.0f : 0.0f);
    EXPECT_EQ(Count("DustParticle") > 0, c.dust);
    EXPECT_EQ(Count("DestroyPlatform") > 0, c.smashes);
    if (c.dies) {
        EXPECT_FALSE(Player().Dog_InGameMesh->activeSelf());
        EXPECT_TRUE(Player().rb->isKinematic());
    }
}

INSTANTIATE_TEST_SUITE_P(
    ContactRulesTest, SegmentContactTest,
    ::testing::Values(ContactCase{"BasePlatform", 0, false, false, false, true},
                      ContactCase{"BasePlatform", 2, false, false, false, true},
                      ContactCase{"BasePlatform", 3, false, false, true, false},
                      ContactCase{"KillPlatform", 2, false, true, false, true},
                      ContactCase{"KillPlatform", 3, false, false, true, false},
                      ContactCase{"KillPlatform", 0, true, false, false, false},
                      ContactCase{"KillPlatform", 3, true, false, true, false}),
    [](const ::testing::TestParamInfo<ContactCase>& p) {
        return std::string(p.param.segment) + "Combo" + std::to_string(p.param.combo) +
               (p.param.shield ? "Shield" : "");
    });

TEST_F(ContactRulesTest, ASecondContactWithinATenthOfASecondIsIgnored) {
    ForceLayout(0, "BasePlatform");
    GM().PlayGame();
    ASSERT_TRUE(RunUntil([&] { return Bounced(); }, 1.0));
    int jumps = Player().Dog_CharacterAnim->triggerCount("Jump");
    // Slam back down at once: the lock is still on, so the character lands without a bounce.
    Frame();
    Player().rb->velocity = {0, -10, 0};
    Frames(3);
    EXPECT_EQ(Player().Dog_CharacterAnim->triggerCount("Jump"), jumps);
    EXPECT_LE(Player().rb->velocity.y, 0.0f);
    // Once the lock has worn off, the next touch of a segment is handled again.
    Frames(6);
    EXPECT_FALSE(Player().hitCollider);
}

TEST_F(ContactRulesTest, JumpClipsNeverUseTheLastOfTheList) {
    auto first = content::SoundFactory::Get("jump1"), second = content::SoundFactory::Get("jump2");
    Player().JumpFX = {first, second};
    ForceLayout(0, "BasePlatform");
    GM().PlayGame();
    int bounces = 0;
    for (int i = 0; i < 600 && bounces < 4; ++i) {
        bool before = Bounced();
        Frame();
        if (!before && Bounced()) {
            ++bounces;
            ASSERT_FALSE(E().audio().recentClips().empty());
            EXPECT_EQ(E().audio().recentClips().back(), first);
        }
    }
    EXPECT_EQ(bounces, 4);
}

TEST_F(ContactRulesTest, RespawnBringsTheCharacterBackIntoPlay) {
    ForceLayout(0, "KillPlatform");
    ForceLayout(1, "BasePlatform");
    GM().PlayGame();
    ASSERT_TRUE(RunUntil([&] { return GM().currentState == game::GameState::Respawning; }, 1.0));
    Frames(30);
    EXPECT_FALSE(Player().Dog_InGameMesh->activeSelf());  // stays hidden on the death screen
    // The death's beat asks the animal for nothing its animator does not have.
    EXPECT_FALSE(LoggedContaining("has no trigger"));
    GM().RespawnPlayer();
    EXPECT_EQ(GM().currentState, game::GameState::Gameplay);
    EXPECT_TRUE(Logged("Last reward: Respawn"));
    Frames(2);
    EXPECT_TRUE(Player().Dog_InGameMesh->activeSelf());
    EXPECT_FALSE(Player().rb->isKinematic());
    // The dead ring went below the tower, so the character falls to the next one and bounces.
    ASSERT_TRUE(RunUntil([&] { return Bounced(); }, 2.0));
    EXPECT_EQ(GM().currentState, game::GameState::Gameplay);
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace game_test
