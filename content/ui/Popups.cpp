#include <string>

#include "content/Tuning.h"
#include "content/ui/LinkNotice.h"
#include "content/ui/PauseCard.h"
#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Canvas.h"
#include "game/GameManager.h"
#include "game/RateMeMenu.h"
#include "player/CharacterMovement.h"

namespace content {

using engine::Ref;
using engine::SceneObject;
namespace u = ui;

void BuildRewardPopup(SceneObject*, game::GameManager& gm, const Tuning& tuning) {
    // A canvas of its own over the shop's: the popup can come while the shop is open (its coin
    // video), and its shade keeps the strip, BACK and the pager under it from taps and drawing.
    auto* parent = SceneObject::Create("RewardPopupCanvas");
    parent->AddComponent<engine::Canvas>()->sortingOrder = 2;
    auto* reward = u::Popup(parent, "InterstitialRewardVideoPopup", {90, 420, 540, 420});
    gm.InterstitialRewardVideoPopup = reward;
    u::Label(reward, "Text", {90, 460, 540, 160},
             "YOU EARNED\n<size=70>" + std::to_string(tuning.rewardVideoCoins) + " COINS</size>",
             44, u::kInk);
    int amount = tuning.rewardVideoCoins;
    Ref<SceneObject> rewardRef(reward);
    u::MakeButton(reward, widgets::kClaimButton, {210, 700, 300, 100}, "CLAIM", u::kGreen,
                  [ref = Ref<game::GameManager>(&gm), rewardRef, amount] {
                      // Saved at once: a reward the player was shown is never lost.
                      if (ref) {
                          ref->AddCoins(amount);
                          ref->SaveGame();
                      }
                      if (rewardRef) rewardRef->SetActive(false);
                  });
}

void BuildRateMePopup(SceneObject* parent, game::GameManager& gm) {
    // Below the title, which stays readable over the shade.
    auto* rate = u::Popup(parent, "RateMeMenu", {90, 520, 540, 520});
    gm.RateMeMenu = rate;
    // The component sits on the card itself, and both buttons call into it. gm.RateMeMenu holds
    // the card's object, not this component.
    auto* rateMenu = rate->AddComponent<game::RateMeMenu>();
    u::Label(rate, "Text", {90, 560, 540, 200}, "ENJOYING\n<size=64>SKYPAW BOUNCE?</size>", 44,
             u::kInk);
    u::MakeButton(rate, "RateUsButton", {160, 815, 400, 100}, "RATE US", u::kGreen,
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.RateUs(); }));
    u::MakeButton(rate, widgets::kRateNotNowButton, {160, 935, 400, 80}, "NOT NOW",
                  {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.ClosePopup(); }), 36);
}

void BuildUnlockPopup(SceneObject* parent, player::CharacterMovement& character) {
    // A deeper shade and a tall card: nothing of the death card shows round it.
    auto* unlock = u::Popup(parent, "UnlockPopup", {60, 200, 600, 800}, u::kDeepShade);
    u::Label(unlock, "Heading", {60, 230, 600, 60}, "NEW CHARACTER!", 40, u::kGold);
    character.UnlockPopup = unlock;
    character.Portrait = u::Panel(unlock, "Portrait", {260, 310, 200, 200}, u::kWhite, "circle");
    // The name and the text below it are created empty, and the character gets pointers to both
    // along with the portrait.
    character.UnlockName = u::Label(unlock, "UnlockName", {60, 530, 600, 80}, "", 56, u::kAccent);
    character.UnlockName->capitals = true;
    // Small words round the number's own size, so the number is what stands out.
    character.UnlockText = u::Label(unlock, "UnlockText", {90, 620, 540, 210}, "", 22, u::kInk);
    character.UnlockText->scale = 1.6f;
    // Closes through the character rather than by hiding the card directly, as the reward's button
    // does.
    u::MakeButton(unlock, widgets::kUnlockOkButton, {210, 860, 300, 100}, "GREAT!", u::kGreen,
                  u::Bind(&character, [](player::CharacterMovement& c) { c.CloseUnlockPopup(); }));
}

void BuildPauseCard() {
    // A canvas of its own, over the consent form's: coming back to a page paused over the form
    // (from the privacy page) shows the card, not the form that waits under it.
    auto* parent = SceneObject::Create("PauseCanvas");
    parent->AddComponent<engine::Canvas>()->sortingOrder = 3;
    auto* pause = u::Popup(parent, "PauseCard", {110, 420, 500, 400});
    u::Panel(pause, "PauseCardFace", {110, 420, 500, 400}, u::kPanel)->raycastTarget = false;
    u::Panel(pause, "PauseIcon", {300, 450, 120, 120}, u::kAccent, "pause")->raycastTarget = false;
    u::Label(pause, "Title", {110, 590, 500, 80}, "PAUSED", 64, u::kInk);
    u::Label(pause, "Hint", {110, 700, 500, 60}, "TAP TO CONTINUE", 36, u::kAccent);
    parent->AddComponent<PauseCard>()->card = pause;
}

void BuildLinkNotice(SceneObject* parent) {
    auto* note = u::Panel(parent, "LinkNotice", {80, 1000, 560, 96}, {0.1f, 0.1f, 0.16f, 0.92f});
    // The notice must not take taps meant for buttons beneath it.
    note->raycastTarget = false;
    u::Label(note->gameObject(), "Text", {80, 1000, 560, 96}, "THIS LINK CANNOT BE OPENED HERE", 30,
             u::kWhite);
    note->gameObject()->SetActive(false);
    // Also on the parent, because the notice starts hidden and its watcher has to keep running. A
    // link that fails at second 10 shows the notice until 12.5; another at 11 extends that to
    // 13.5.
    parent->AddComponent<LinkNotice>()->notice = note->gameObject();
}

}  // namespace content
