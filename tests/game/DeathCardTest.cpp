// The death card in the real scene: its coin figures tell one story while they count.
#include <ostream>
#include <string>

#include "SceneFixture.h"
#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/UISystem.h"

namespace game_test {
namespace {

class DeathCardTest : public SceneFixture {
  protected:
    std::string Shown(const char* name) {
        return E().FindObject(name)->GetComponent<engine::Text>()->text;
    }
};

// The run picked up 4 coins and scored 12: the card says 16 were earned, "+n" counts up to 16
// beside the wallet, and the wallet rises with it from the balance before the run to the balance
// after it, so at every frame the wallet and what is still to count add up to the balance.
TEST_F(DeathCardTest, TheCoinFiguresAgreeWhileTheyCount) {
    GM().Coins = 100;
    GM().PlayGame();
    Frame();
    Player().coinsThisGame = 4;
    GM().Coins += 4;  // pick-ups are paid at once
    GM().Score = 12;
    GM().OnPlayerDeath();  // pays the score: 116
    ASSERT_EQ(GM().Coins, 116);
    Frame();
    EXPECT_NE(GM().EndingText->text.find("COINS EARNED +16\n"), std::string::npos)
        << GM().EndingText->text;
    auto* payout = E().FindObject("Payout")->GetComponent<engine::Text>();
    int last = -1;
    for (int i = 0; i < 90; ++i) {
        Frame();
        const int counted = std::stoi(payout->text.substr(1));
        const int wallet = std::stoi(GM().d_coinsText->text);
        EXPECT_EQ(wallet + (16 - counted), 116) << "frame " << i << ": " << payout->text;
        EXPECT_GE(counted, last);
        last = counted;
    }
    EXPECT_EQ(payout->text, "+16");
    EXPECT_EQ(GM().d_coinsText->text, "116");
}

// The card's figure is what the wallet gained, however the run's own coin count went: during
// double coins a coin counts two in the run but pays one, and after a respawn the first death's
// card has already shown the coins picked up before it. The wallet counts up from the balance
// the run (or its respawn) began with, never below it.
struct EarningsCase {
    const char* name;
    bool respawned;    // died once with 3 coins and a score of 5, and went on from a video
    bool doubleCoins;  // the last leg's coins were picked up during double coins
};

void PrintTo(const EarningsCase& c, std::ostream* os) { *os << c.name; }

class DeathCardEarningsTest : public DeathCardTest,
                              public ::testing::WithParamInterface<EarningsCase> {
  protected:
    // Picks up a coin where the character is, as the run's trigger would, with the character
    // held still so that it neither scores nor dies by itself meanwhile.
    void TakeCoin() {
        GM().currentState = game::GameState::Gameplay;
        VolumeAtPlayer("Coin");
        Frames(2);
        GM().currentState = game::GameState::Menu;
    }
    void DieWithScore(int score) {
        GM().Score = score;
        GM().currentState = game::GameState::Gameplay;
        GM().OnPlayerDeath();
        Frame();
    }
};

TEST_P(DeathCardEarningsTest, TheFigureIsWhatTheWalletGained) {
    const EarningsCase& c = GetParam();
    GM().Coins = 100;
    GM().PlayGame();
    GM().currentState = game::GameState::Menu;
    if (c.respawned) {
        for (int i = 0; i < 3; ++i) TakeCoin();
        DieWithScore(5);
        ASSERT_EQ(GM().Coins, 108);
        ASSERT_NE(GM().EndingText->text.find("COINS EARNED +8\n"), std::string::npos)
            << GM().EndingText->text;
        RunSeconds(2);
        GM().RespawnPlayer();
        ASSERT_EQ(GM().currentState, game::GameState::Gameplay);
        GM().currentState = game::GameState::Menu;
        Frame();
    }
    const int before = GM().Coins;
    Player().doubleCoinsPowerup = c.doubleCoins;
    for (int i = 0; i < 4; ++i) TakeCoin();
    ASSERT_EQ(GM().Coins, before + 4);
    DieWithScore(12);
    const int after = GM().Coins;
    ASSERT_EQ(after, before + 4 + 12);
    const std::string figure = "COINS EARNED +" + std::to_string(after - before) + "\n";
    EXPECT_NE(GM().EndingText->text.find(figure), std::string::npos) << GM().EndingText->text;

    auto* payout = E().FindObject("Payout")->GetComponent<engine::Text>();
    for (int i = 0; i < 90; ++i) {
        Frame();
        const int counted = std::stoi(payout->text.substr(1));
        const int wallet = std::stoi(GM().d_coinsText->text);
        EXPECT_GE(wallet, before) << "frame " << i;
        EXPECT_EQ(wallet + (after - before - counted), after) << "frame " << i;
    }
    EXPECT_EQ(payout->text, "+" + std::to_string(after - before));
    EXPECT_EQ(GM().d_coinsText->text, std::to_string(after));
}

INSTANTIATE_TEST_SUITE_P(DeathCardTest, DeathCardEarningsTest,
                         ::testing::Values(EarningsCase{"PlainRun", false, false},
                                           EarningsCase{"DoubleCoins", false, true},
                                           EarningsCase{"AfterARespawn", true, false},
                                           EarningsCase{"DoubleCoinsAfterARespawn", true, true}),
                         [](const ::testing::TestParamInfo<EarningsCase>& p) {
                             return std::string(p.param.name);
                         });

// Two characters unlocked in the run: their popups come one after the other over the death card,
// each closed with GREAT, which sits where the card's RESTART is. A tap too many right after the
// last GREAT does not restart the run; a tap on RESTART a moment later does.
TEST_F(DeathCardTest, ATapTooManyOnTheLastUnlockPopupDoesNotRestartTheRun) {
    GM().PlayGame();
    Frame();
    GM().OnPlayerDeath();
    for (const char* name : {"Rex", "Tux"}) {
        auto item = std::make_shared<shop::Buyable>();
        item->name = name;
        item->TimesPlayedBasedUnlock = true;
        Player().ToUnlock.push_back(item);
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            auto* b = E().FindObject(content::widgets::kRestartButton);
            return b && b->activeInHierarchy() && Player().UnlockPopup->activeSelf();
        },
        3));
    RunSeconds(2);  // the card has sprung up
    auto centre = [&](const char* name) {
        engine::Rect r = E().FindObject(name)->GetComponent<engine::Button>()->CanvasRect();
        return E().ui().CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
    };
    const engine::Vec2 great = centre(content::widgets::kUnlockOkButton);
    const engine::Rect restart = E().FindObject(content::widgets::kRestartButton)
                                     ->GetComponent<engine::Button>()
                                     ->CanvasRect();
    ASSERT_TRUE(restart.Contains(E().ui().ScreenToCanvas(great)))
        << restart.x << "," << restart.y << " " << restart.width << "x" << restart.height;
    auto tap = [&](engine::Vec2 at) {
        E().input().FingerDown(0, at);
        Frame();
        E().input().FingerUp(0, at);
        Frames(2);
    };
    const int clicks = E().ui().clicksDispatched();
    tap(great);
    EXPECT_TRUE(Player().UnlockPopup->activeSelf()) << "the second popup does not follow";
    tap(great);
    EXPECT_FALSE(Player().UnlockPopup->activeSelf());
    tap(great);
    EXPECT_EQ(E().ui().clicksDispatched(), clicks + 2);
    EXPECT_EQ(GM().currentState, game::GameState::Respawning);
    EXPECT_TRUE(GM().DeathUI->activeSelf());

    RunSeconds(engine::UISystem::kRevealGuardSeconds);
    game::GameManager* before = game::GameManager::instance.get();
    tap(great);
    EXPECT_EQ(E().ui().clicksDispatched(), clicks + 3);
    EXPECT_NE(game::GameManager::instance.get(), before) << "RESTART did not reload the run";
}

}  // namespace
}  // namespace game_test
