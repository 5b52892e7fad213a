// The death card in the real scene: its coin figures tell one story while they count.
#include <string>

#include "SceneFixture.h"
#include "engine/Engine.h"
#include "engine/Text.h"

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

}  // namespace
}  // namespace game_test
