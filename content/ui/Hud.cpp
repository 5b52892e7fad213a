#include "content/ui/Screens.h"
#include "content/ui/TimerFill.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "player/CharacterMovement.h"

namespace content {

namespace u = ui;

void BuildHud(engine::SceneObject& parent, game::GameManager& gm,
              player::CharacterMovement& character, game::HelixController& helix) {
    auto* hudObj = engine::SceneObject::Create("HUD", &parent);
    hudObj->AddComponent<engine::Canvas>();
    auto* hud = u::Group(hudObj, "HUDGroup");
    // The score, coins and badges keep to the window's top edge; the captions stay in the middle.
    auto* top = u::Pin(u::Group(hud, "Top"), 0, -1);
    // The run's score and coins show only during a run.
    auto* hudCoins = u::Group(top, "GameplayCoins", false);
    gm.scoreText = u::Label(hudCoins, "ScoreText", {0, 90, 720, 150}, "00", 120);
    engine::Text* runCoins = u::CoinPill(hudCoins, "GameplayCoinsPill", {500, 40, 190, 70});
    gm.gameplayCoinsText = runCoins;
    // The coins and badges keep to the top corners in a window of any shape.
    u::Pin(runCoins->transform()->parent()->gameObject(), 1, -1);
    gm.gameplayCoinsTextParent = hudCoins;
    // Phones have no key to pause with: a button in the top left corner pauses as leaving the
    // app does, and the game goes on at the next tap.
    auto* pause = u::MakeButton(
        hudCoins, widgets::kPauseButton, {40, 40, 96, 96}, "II", {0.1f, 0.12f, 0.25f, 0.55f},
        [] { engine::Engine::Get().RequestPause(); }, 40);
    u::Pin(pause->gameObject(), -1, -1);
    // Power-up badges: a framed disc with an icon, the double-coins one under the coins.
    auto* doubleCoins = u::Panel(top, "DoubleCoinsText", {520, 122, 170, 64}, u::kBadge);
    doubleCoins->raycastTarget = false;
    u::Panel(doubleCoins->gameObject(), "Coin", {10, 9, 46, 46}, u::kGold, "coin")->raycastTarget =
        false;
    u::Label(doubleCoins->gameObject(), "Text", {56, 0, 110, 64}, "x2", 44, u::kGold);
    doubleCoins->gameObject()->SetActive(false);
    gm.DoubleCoinsText = doubleCoins->gameObject();
    u::Pin(doubleCoins->gameObject(), 1, -1);
    // Above the animal, which the camera keeps at the middle or below it.
    auto* centre = u::Label(hud, "PowerupCollectText", {0, 320, 720, 110}, "", 64, u::kGold);
    centre->gameObject()->SetActive(false);
    character.PowerupCollectText = centre;
    // Under the pause button.
    auto* timer = u::Panel(top, "RainbowTimer", {40, 160, 110, 110}, u::kShieldTime, "circle");
    timer->fillMethod = engine::FillMethod::Radial;
    timer->raycastTarget = false;
    u::Pin(timer->gameObject(), -1, -1);
    u::Panel(timer->gameObject(), "Frame", {-6, -6, 122, 122}, u::kBadge, "ring")->raycastTarget =
        false;
    u::Panel(timer->gameObject(), "Icon", {25, 25, 60, 60}, u::kWhite, "shield")->raycastTarget =
        false;
    auto* timerAnim = timer->gameObject()->AddComponent<engine::Animator>();
    timerAnim->states = {"Timer"};
    timer->gameObject()->AddComponent<TimerFill>();
    timer->gameObject()->SetActive(false);
    character.RainbowTimer = timerAnim;

    // The drag hint, hidden at the first drag of the tower.
    auto* hint = u::Group(hud, "DragHint");
    u::Panel(hint, "Hand", {320, 780, 80, 80}, u::kWhite, "hand")->raycastTarget = false;
    u::Label(hint, "DragHintText", {0, 860, 720, 60}, "DRAG TO TURN THE TOWER", 36);
    helix.Tutorial = hint;
}

}  // namespace content
