// The character's roster in the real scene: animals, skins and unlocks with their popup queue.
#include <algorithm>

#include "SceneFixture.h"
#include "engine/AudioSystem.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneLoader.h"
#include "engine/Text.h"

namespace game_test {
namespace {

// Runs the character's unlock and skin code in the real scene, with made-up items where exact
// thresholds matter and the scene's own items elsewhere.
class RosterTest : public SceneFixture {
  protected:
    // A threshold of 0 leaves that way of unlocking off; giving both numbers turns both on, as for
    // Gamma below.
    shop::BuyablePtr Item(const std::string& name, int score = 0, int played = 0) {
        auto b = std::make_shared<shop::Buyable>();
        b->name = name;
        b->ScoreBasedUnlock = score > 0;
        b->scoreToUnlock = score;
        b->TimesPlayedBasedUnlock = played > 0;
        b->TimesPlayedToUnlock = played;
        return b;
    }
    bool PopupShows() { return Player().UnlockPopup->activeSelf(); }
};

TEST_F(RosterTest, ChangeCharacterShowsOnlyKnownAnimals) {
    using A = player::CharacterMovement::Animal;
    // The rows build on each other: 0 comes after the pony and 4 after the cat, so each shows that
    // an unknown number keeps the animal chosen before it.
    const struct {
        int id;
        A animal;
        int stored;
    } cases[] = {{2, A::Pony, 2}, {0, A::Pony, 2}, {3, A::Cat, 3}, {4, A::Cat, 3}, {1, A::Dog, 1}};
    for (auto c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        // Counted afresh for each row, since puffs from earlier rows may still be in the scene.
        int puffs = Count("CharacterChangeParticle");
        Player().ChangeCharacter(c.id);
        EXPECT_EQ(Count("CharacterChangeParticle"),
                  puffs + 1);  // the puff plays whatever the number
        EXPECT_EQ(Player().curAnimal, c.animal);
        EXPECT_EQ(Player().curCharacter, c.stored);
        EXPECT_EQ(Player().Dog_Parent->activeSelf(), c.animal == A::Dog);
        EXPECT_EQ(Player().Pony_Parent->activeSelf(), c.animal == A::Pony);
        EXPECT_EQ(Player().Cat_Parent->activeSelf(), c.animal == A::Cat);
    }
}

TEST_F(RosterTest, TheStoredAnimalIsTheOneThatStarts) {
    // The manager loads the progress before the character first runs and applies its animal.
    E().prefs().SetInt("CharacterSelection", 3);
    E().prefs().SetInt("CatCharacterSkin", 2);
    // The stored choice is read during a load, so the scene has to be loaded again after the keys
    // are set.
    E().scenes().LoadScene("Gameplay");
    Frames(8);
    EXPECT_EQ(Player().curAnimal, player::CharacterMovement::Animal::Cat);
    EXPECT_TRUE(Player().Cat_Parent->activeSelf());
    EXPECT_FALSE(Player().Dog_Parent->activeSelf());
    EXPECT_EQ(Player().CatIdleRend->material(), Player().CatSkins[2]);
}

TEST_F(RosterTest, SkinsFollowTheIndicesAndAStrayIndexWearsTheFirst) {
    Player().PonyCurSkin = 3;
    Player().CatCurSkin = 99;  // a save from a larger catalogue
    // The skins are not set by a call here; the character's own frames must pick up the changed
    // indices.
    Frames(2);
    EXPECT_EQ(Player().PonyIdleRend->material(), Player().PonySkins[3]);
    EXPECT_EQ(Player().PonyInGameRend->material(), Player().PonySkins[3]);
    // Index 99 lies outside the skin list, so the first skin is worn.
    EXPECT_EQ(Player().CatIdleRend->material(), Player().CatSkins[0]);
    EXPECT_EQ(Player().CatCurSkin, 99);  // the stored value is kept
    Player().rainbowShieldPowerup = true;
    Frames(2);
    // The shield's material wins over the skin, even when the skin index is a stray one.
    EXPECT_EQ(Player().CatInGameRend->material(), Player().RainbowMat);
}

TEST_F(RosterTest, UnlocksQueueBehindOnePopupAtATime) {
    auto first = Item("Alpha", 10), second = Item("Beta", 0, 2), both = Item("Gamma", 5, 1);
    Player().ScoreUnlockables = {first, both};
    Player().TimesPlayedUnlockables = {second, both};
    // The three single items may be absent; the check must pass over null ones.
    Player().PlatformSmashedUnlockable = Player().PowerupsUsedUnlockable =
        Player().FinalWorldUnlockable = nullptr;
    // A score of 12 meets Alpha's 10 and Gamma's 5, and two games meet Beta's 2 and Gamma's 1, so
    // all three are due at once.
    GM().Score = 12;
    GM().TimesPlayed = 2;
    long played = E().audio().playedCount();
    Player().CheckIfUnlockedCharacter();
    // Score items in list order, then games-played items; a sting for each, and an item both
    // lists name is queued once.
    ASSERT_EQ(Player().ToUnlock.size(), 3u);
    EXPECT_EQ(Player().ToUnlock[0], first);
    EXPECT_EQ(Player().ToUnlock[1], both);
    EXPECT_EQ(Player().ToUnlock[2], second);
    EXPECT_EQ(E().audio().playedCount(), played + 3);
    EXPECT_TRUE(GM().ShowNotification);
    EXPECT_FALSE(first->isUnlocked);  // owned only once its popup shows

    Frames(2);
    EXPECT_TRUE(PopupShows());
    EXPECT_TRUE(first->isUnlocked);
    EXPECT_FALSE(second->isUnlocked);
    EXPECT_EQ(Player().UnlockName->text, "Alpha");
    EXPECT_EQ(Player().UnlockText->text,
              "You've unlocked a new character by reaching a score of \n <size=35>10</size>");
    EXPECT_EQ(Player().Portrait->sprite, first->Portrait);

    // Closing is what lets the next item in the queue open its popup.
    Player().CloseUnlockPopup();
    EXPECT_FALSE(PopupShows());
    Frames(2);
    // Several flags: the games-played text wins.
    EXPECT_EQ(Player().UnlockName->text, "Gamma");
    EXPECT_EQ(Player().UnlockText->text,
              "You've unlocked a new character by playing \n <size=35>1</size> times!");

    // A later check (a respawn's) queues nothing that still waits, so each popup comes once.
    played = E().audio().playedCount();
    Player().CheckIfUnlockedCharacter();
    // The item on show stays in the queue until its popup is closed, so Gamma, now showing, and
    // Beta, still waiting, make two.
    EXPECT_EQ(Player().ToUnlock.size(), 2u);
    EXPECT_EQ(E().audio().playedCount(), played);
    int shown = 0, popups = 0;
    // The limit of 10 ends the loop even if closing stopped shrinking the queue.
    while (!Player().ToUnlock.empty() && popups < 10) {
        Frames(2);
        ++popups;
        if (Player().UnlockName->text == "Beta") ++shown;
        Player().CloseUnlockPopup();
    }
    EXPECT_EQ(shown, 1);
    // Gamma's popup was already open when the loop began and counts as the first; Beta's is the
    // second.
    EXPECT_EQ(popups, 2);
}

TEST_F(RosterTest, AnUnlockGrantedInTheFrameOfARestartIsKept) {
    // A death grants two score items; the restart comes before any popup has shown.
    auto& items = Player().ScoreUnlockables;
    ASSERT_GE(items.size(), 2u);
    // These are shared pointers and stay good after the restart, while items refers to the present
    // character's list and is not used once ResetGame has been called.
    shop::BuyablePtr first = items[0], second = items[1];
    ASSERT_FALSE(first->isUnlocked || second->isUnlocked);
    // The higher of the two thresholds satisfies both items.
    GM().Score = std::max(first->scoreToUnlock, second->scoreToUnlock);
    Player().CheckIfUnlockedCharacter();
    ASSERT_EQ(Player().ToUnlock.size(), 2u);
    GM().ResetGame();
    Frames(8);
    EXPECT_TRUE(first->isUnlocked);
    EXPECT_TRUE(second->isUnlocked);
    // The next death does not grant them again.
    GM().Score = std::max(first->scoreToUnlock, second->scoreToUnlock);
    // The score is again high enough for both, so the queue can only stay empty because they are
    // already owned.
    Player().CheckIfUnlockedCharacter();
    EXPECT_TRUE(Player().ToUnlock.empty());
}

TEST_F(RosterTest, SingleItemsUnlockByTheirStatistics) {
    auto& p = Player();
    ASSERT_TRUE(p.PlatformSmashedUnlockable && p.PowerupsUsedUnlockable && p.FinalWorldUnlockable);
    // With both lists empty, only the three single items can enter the queue.
    p.ScoreUnlockables.clear();
    p.TimesPlayedUnlockables.clear();
    // One short of its threshold, while the next two sit exactly on theirs: reaching the number is
    // enough, and one below it is not.
    GM().PlatformsSmashed = p.PlatformSmashedUnlockable->SmashCountToUnlock - 1;
    GM().PowerupsUsed = p.PowerupsUsedUnlockable->PowerupUsesToUnlock;
    GM().FinalLevelReached = p.FinalWorldUnlockable->FinalWorldReachesToUnlock;
    p.CheckIfUnlockedCharacter();
    ASSERT_EQ(p.ToUnlock.size(), 2u);
    // The queue keeps the order of the checks, with the powerup item before the final-world one.
    EXPECT_EQ(p.ToUnlock[0], p.PowerupsUsedUnlockable);
    EXPECT_EQ(p.ToUnlock[1], p.FinalWorldUnlockable);
    Frames(2);
    EXPECT_EQ(p.UnlockText->text,
              "You've unlocked a new character by using \n <size=35>" +
                  std::to_string(p.PowerupsUsedUnlockable->PowerupUsesToUnlock) +
                  "</size> powerups!");
    // The second item's text can only be checked once the first popup is closed. Both texts take
    // their number from the item, so new thresholds need no change here.
    p.CloseUnlockPopup();
    Frames(2);
    EXPECT_EQ(p.UnlockText->text,
              "You've unlocked a new character by reaching the pink lands \n <size=35>" +
                  std::to_string(p.FinalWorldUnlockable->FinalWorldReachesToUnlock) +
                  "</size> times!");
}

}  // namespace
}  // namespace game_test
