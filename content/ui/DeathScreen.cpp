#include "content/ui/CameraShake.h"
#include "content/ui/DeathBeat.h"
#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Camera.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"

namespace content {

namespace u = ui;

void BuildDeathScreen(engine::SceneObject* parent, game::GameManager& gm,
                      game::CameraMovement& camera) {
    auto* death = u::Group(parent, "DeathUI", false);
    gm.DeathUI = death;
    auto* shade = u::Panel(death, "Shade", {0, 0, 720, 1280}, u::kShade, "rect");
    u::Cover(shade);
    // Everything of the card sits on it, so the card springs up as one.
    auto* card = u::Panel(death, "Card", {90, 230, 540, 540}, u::kPanel);
    auto* cardObj = card->gameObject();
    // The text's own sizes are kept; the label draws them nearly twice as large, so the score
    // is the biggest thing on the card.
    gm.EndingText = u::Label(cardObj, "EndingText", {0, 20, 540, 300}, "", 24, u::kInk);
    gm.EndingText->scale = 1.9f;
    auto* best = u::Panel(cardObj, "NewBest", {360, -22, 200, 56}, u::kAccent);
    best->raycastTarget = false;
    u::Label(best->gameObject(), "Text", {0, 0, 200, 56}, "NEW BEST!", 30);
    best->gameObject()->SetActive(false);
    gm.d_HighscoreText =
        u::Label(cardObj, "HighscoreText", {0, 330, 540, 60}, "HIGHSCORE: 0", 36, u::kInk);
    gm.d_coinsText = u::CoinPill(cardObj, "CoinsPill", {150, 415, 220, 70});
    // What the score paid into the wallet, counted up beside it.
    auto* payout = u::Label(cardObj, "Payout", {380, 415, 150, 70}, "+0", 40, u::kPayout,
                            engine::TextAlign::Left);
    auto* restart =
        u::MakeButton(cardObj, widgets::kRestartButton, {70, 580, 400, 120}, "RESTART", u::kGreen,
                      u::Bind(&camera, [](game::CameraMovement& c) { c.ResetGame(); }), 56);
    gm.RestartGameBttn = restart->gameObject();
    auto* respawn = u::MakeButton(
        cardObj, widgets::kRespawnButton, {70, 725, 400, 110}, "CONTINUE (VIDEO)", u::kAccent,
        u::Bind(&gm, [](game::GameManager& g) { g.ShowRespawnAd(); }), 38);
    respawn->gameObject()->SetActive(false);
    gm.RespawnButton = respawn->gameObject();

    auto* beat = parent->AddComponent<DeathBeat>();
    beat->gm = &gm;
    beat->deathUI = death;
    beat->shade = shade;
    beat->card = card;
    beat->newBest = best->gameObject();
    beat->payout = payout;
    beat->wallet = gm.d_coinsText;
    auto* shake = camera.GetComponent<CameraShake>();
    beat->shake = shake ? shake : camera.gameObject()->AddComponent<CameraShake>();
}

}  // namespace content
