#include <string>

#include "content/Tuning.h"
#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "game/GameManager.h"
#include "game/RateMeMenu.h"
#include "player/CharacterMovement.h"

namespace content {

using engine::Ref;
using engine::SceneObject;
namespace u = ui;

void BuildRewardPopup(SceneObject* parent, game::GameManager& gm, const Tuning& tuning) {
    auto* reward = u::Popup(parent, "InterstitialRewardVideoPopup", {90, 420, 540, 420});
    gm.InterstitialRewardVideoPopup = reward;
    u::Label(reward, "Text", {90, 460, 540, 160},
             "YOU EARNED\n<size=70>" + std::to_string(tuning.rewardVideoCoins) + " COINS</size>",
             44, u::kInk);
    int amount = tuning.rewardVideoCoins;
    Ref<SceneObject> rewardRef(reward);
    u::MakeButton(reward, "ClaimButton", {210, 700, 300, 100}, "CLAIM", u::kGreen,
                  [ref = Ref<game::GameManager>(&gm), rewardRef, amount] {
                      if (ref) ref->AddCoins(amount);
                      if (rewardRef) rewardRef->SetActive(false);
                  });
}

void BuildRateMePopup(SceneObject* parent, game::GameManager& gm, const Tuning& tuning) {
    auto* rate = u::Popup(parent, "RateMeMenu", {90, 380, 540, 480});
    gm.RateMeMenu = rate;
    auto* rateMenu = rate->AddComponent<game::RateMeMenu>();
    rateMenu->storeSite = tuning.storeSite;
    u::Label(rate, "Text", {90, 420, 540, 200}, "ENJOYING\n<size=64>SKYPAW BOUNCE?</size>", 44,
             u::kInk);
    u::MakeButton(rate, "RateUsButton", {160, 640, 400, 100}, "RATE US", u::kGreen,
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.RateUs(); }));
    u::MakeButton(rate, "RateNotNowButton", {160, 760, 400, 80}, "NOT NOW", {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.ClosePopup(); }), 36);
}

void BuildUnlockPopup(SceneObject* parent, player::CharacterMovement& character) {
    auto* unlock = u::Popup(parent, "UnlockPopup", {80, 300, 560, 660});
    character.UnlockPopup = unlock;
    character.Portrait = u::Panel(unlock, "Portrait", {260, 340, 200, 200}, u::kWhite, "circle");
    character.UnlockName = u::Label(unlock, "UnlockName", {80, 560, 560, 80}, "", 52, u::kAccent);
    character.UnlockText = u::Label(unlock, "UnlockText", {100, 640, 520, 160}, "", 32, u::kInk);
    u::MakeButton(unlock, "UnlockOkButton", {210, 840, 300, 90}, "GREAT!", u::kGreen,
                  u::Bind(&character, [](player::CharacterMovement& c) { c.CloseUnlockPopup(); }));
}

}  // namespace content
