/*
 * Checks how progress moves between the manager's fields, the character, the shop items and the
 * preference store: loading the scene reads it in, and a save, a pause or a quit writes it out.
 * Tests set one side, trigger the move and look at the other. The catalogue, stored values and
 * withPlayer must be set before LoadGameplay, since the load works from them. An item's key is
 * made from its position in the catalogue, so the order of buyables matters. RestartEngine plays
 * the part of a new process and keeps what was stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "GameplayFixture.h"
#include "engine/PreferenceStore.h"

namespace game_test {
namespace {

class ProgressStoreTest : public GameplayFixture {
  protected:
    // Catalogue items with their authored owned flags.
    void Catalogue(std::initializer_list<bool> authored) {
        buyables.clear();
        for (bool unlocked : authored) {
            auto item = std::make_shared<shop::Buyable>();
            item->isUnlocked = unlocked;
            // The flag goes on both the shared item and its catalogue entry; a load has to bring
            // the two into line, so tests look at both.
            buyables.push_back({item, unlocked});
        }
    }
    // Asked of the engine at each call, so no reference is held across RestartEngine.
    engine::PreferenceStore& Store() { return E().prefs(); }
};

TEST_F(ProgressStoreTest, FirstLaunchTakesTheDefaults) {
    Catalogue({true, false});
    LoadGameplay();
    const auto& gm = GM();
    EXPECT_EQ(gm.highScore, 0);
    EXPECT_EQ(gm.Coins, 0);
    EXPECT_EQ(gm.TimesPlayed, 0);
    EXPECT_EQ(gm.PlatformsSmashed + gm.PowerupsUsed + gm.FinalLevelReached, 0);
    EXPECT_FALSE(gm.MuteMusic);
    EXPECT_FALSE(gm.MuteSFX);
    EXPECT_FALSE(gm.ShowNotification);
    // Of the flags checked here, this is the one that starts on.
    EXPECT_TRUE(gm.shopTutorial);
    EXPECT_FALSE(gm.hasRated);
    EXPECT_EQ(Player().curCharacter, 0);
    EXPECT_EQ(Player().DogCurSkin + Player().PonyCurSkin + Player().CatCurSkin, 0);
    EXPECT_TRUE(buyables[0].thisBuyable->isUnlocked);
    EXPECT_FALSE(buyables[1].thisBuyable->isUnlocked);
    EXPECT_TRUE(gm.Buyables[0].isUnlocked);
}

TEST_F(ProgressStoreTest, FlagsReadAsNonZeroAndAreWrittenAsOneOrZero) {
    const struct {
        int stored;  // -1: no key
        bool read;
        // For example, a stored 2 reads as true and goes back as 1. A stored -1 cannot be tried
        // because it marks the missing key, so -3 stands in for the negatives.
        int written;
    } cases[] = {{-1, true, 1}, {0, false, 0}, {2, true, 1}, {-3, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored == -1)
            Store().DeleteKey("ShopTutorial");
        else
            Store().SetInt("ShopTutorial", c.stored);
        LoadGameplay();
        EXPECT_EQ(GM().shopTutorial, c.read);
        GM().SaveGame();
        // The fallback of 99 is neither 0 nor 1, so a key that was not written fails the check.
        EXPECT_EQ(Store().GetInt("ShopTutorial", 99), c.written);
    }
}

// No play takes the balance below zero, so a stored debt is damage: it reads as 0, said once,
// and the restarts after it do not say it again.
TEST_F(ProgressStoreTest, ANegativeStoredBalanceReadsAsZeroAndIsLoggedOnce) {
    const struct { int stored, read; } cases[] = {{-1, 0}, {INT32_MIN, 0}, {0, 0}, {12, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store().SetInt("Currency", c.stored);
        // The log keeps growing over the cases, so only lines from here on are counted.
        const int before = static_cast<int>(log_.size());
        LoadGameplay();
        EXPECT_EQ(GM().Coins, c.read);
        // The restart makes a second load. For -1, the first load logs and gives 0, that 0 is
        // stored, and the second load finds nothing to report, so the count stays at 1.
        GM().ResetGame();
        Frames(3);
        EXPECT_EQ(GM().Coins, c.read);
        EXPECT_EQ(Store().GetInt("Currency"), c.read);
        int said = 0;
        for (std::size_t i = static_cast<std::size_t>(before); i < log_.size(); ++i)
            if (log_[i].text.find("coin balance") != std::string::npos) ++said;
        EXPECT_EQ(said, c.stored < 0 ? 1 : 0);
    }
}

TEST_F(ProgressStoreTest, ProgressSurvivesARestartOfTheApp) {
    Catalogue({false, false, false});
    LoadGameplay();
    auto& gm = GM();
    // Each counter gets its own number, so two values swapped between keys would show.
    gm.highScore = 42;
    gm.Coins = 99;
    gm.TimesPlayed = 5;
    gm.PlatformsSmashed = 6;
    gm.PowerupsUsed = 7;
    gm.FinalLevelReached = 8;
    gm.MuteMusic = gm.MuteSFX = gm.ShowNotification = gm.hasRated = true;
    gm.shopTutorial = false;
    Player().DogCurSkin = 1;
    Player().PonyCurSkin = 2;
    Player().CatCurSkin = 3;
    Player().curCharacter = 2;
    buyables[1].thisBuyable->isUnlocked = true;  // bought in the shop
    // No explicit save is made; the pause alone has to write everything.
    E().SetPaused(true);

    RestartEngine();
    for (auto& b : buyables)
        b.thisBuyable->isUnlocked = false;  // a new process starts from the authored flags
    // Stands for an item added at the end of the catalogue after the progress was stored.
    auto appended = std::make_shared<shop::Buyable>();
    appended->isUnlocked = true;
    buyables.push_back({appended, true});
    LoadGameplay();

    const auto& again = GM();
    EXPECT_EQ(again.highScore, 42);
    EXPECT_EQ(again.Coins, 99);
    EXPECT_EQ(again.TimesPlayed, 5);
    EXPECT_EQ(again.PlatformsSmashed, 6);
    EXPECT_EQ(again.PowerupsUsed, 7);
    EXPECT_EQ(again.FinalLevelReached, 8);
    EXPECT_TRUE(again.MuteMusic && again.MuteSFX && again.ShowNotification && again.hasRated);
    EXPECT_FALSE(again.shopTutorial);
    EXPECT_EQ(Player().DogCurSkin, 1);
    EXPECT_EQ(Player().PonyCurSkin, 2);
    EXPECT_EQ(Player().CatCurSkin, 3);
    EXPECT_EQ(Player().curCharacter, 2);
    EXPECT_FALSE(buyables[0].thisBuyable->isUnlocked);
    EXPECT_TRUE(buyables[1].thisBuyable->isUnlocked);
    EXPECT_TRUE(again.Buyables[1].isUnlocked);
    EXPECT_FALSE(buyables[2].thisBuyable->isUnlocked);
    EXPECT_TRUE(appended->isUnlocked);  // no key yet: the authored flag stands
    EXPECT_FALSE(Store().HasKey("3_Unlocked"));

    // Loading made no key for the added item; this save does.
    GM().SaveGame();
    EXPECT_EQ(Store().GetInt("0_Unlocked", 9), 0);
    EXPECT_EQ(Store().GetInt("1_Unlocked", 9), 1);
    EXPECT_EQ(Store().GetInt("2_Unlocked", 9), 0);
    EXPECT_EQ(Store().GetInt("3_Unlocked", 9), 1);
    // Stored progress is found by these exact strings, so changing a letter would make existing
    // values read as missing.
    EXPECT_EQ(Store().GetInt("PlatformsSmahed"), 6);
    EXPECT_EQ(Store().GetInt("FinalWorldReach"), 8);
    EXPECT_EQ(Store().GetInt("CharacterSelection"), 2);
}

TEST_F(ProgressStoreTest, PauseAndQuitCommitButResumeDoesNotLoad) {
    LoadGameplay();
    GM().Coins = 50;
    E().SetPaused(true);
    EXPECT_EQ(Store().GetInt("Currency"), 50);
    EXPECT_FALSE(Store().HasUnsavedChanges());

    // Changes the store behind the manager's back: a resume that loaded would show 7 instead of
    // 50.
    Store().SetInt("Currency", 7);
    E().SetPaused(false);
    Frame();
    EXPECT_EQ(GM().Coins, 50);

    GM().Coins = 60;
    E().Quit();
    EXPECT_EQ(Store().GetInt("Currency"), 60);
    EXPECT_FALSE(Store().HasUnsavedChanges());
}

TEST_F(ProgressStoreTest, APauseOrQuitBeforeTheNewManagerLoadsKeepsTheProgress) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "pause");
        LoadGameplay();
        GM().highScore = 42;
        GM().Coins = 17;
        GM().ResetGame();
        Frame();  // the scene is rebuilt; its manager has not run yet
        if (quit)
            E().Quit();
        else
            E().SetPaused(true);
        // A manager that has not loaded yet holds no progress, so writing its fields at this point
        // would replace 42 and 17.
        EXPECT_EQ(Store().GetInt("Highscore"), 42);
        EXPECT_EQ(Store().GetInt("Currency"), 17);
        E().SetPaused(false);
        Frame();
        EXPECT_EQ(GM().highScore, 42);
        EXPECT_EQ(GM().Coins, 17);
        // Gives the quit case a fresh engine after the pause case.
        RestartEngine();
    }
}

TEST_F(ProgressStoreTest, SaveSkipsTheCharacterKeysWithoutTheCharacter) {
    Store().SetInt("CharacterSelection", 3);
    Store().SetInt("CatCharacterSkin", 2);
    // Builds the scene without the character. The save must then leave its keys alone, or the
    // stored 3 and 2 would be lost, while the balance is still written.
    withPlayer = false;
    LoadGameplay();
    GM().Coins = 4;
    GM().SaveGame();
    EXPECT_EQ(Store().GetInt("CharacterSelection"), 3);
    EXPECT_EQ(Store().GetInt("CatCharacterSkin"), 2);
    EXPECT_EQ(Store().GetInt("Currency"), 4);
}

}  // namespace
}  // namespace game_test
