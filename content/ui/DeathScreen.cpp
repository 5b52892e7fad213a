#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"

namespace content {

namespace u = ui;

void BuildDeathScreen(engine::SceneObject* parent, game::GameManager& gm,
                      game::CameraMovement& camera) {
    auto* death = u::Group(parent, "DeathUI", false);
    gm.DeathUI = death;
    u::Panel(death, "Shade", {0, 0, 720, 1280}, u::kShade, "rect");
    u::Panel(death, "Card", {90, 260, 540, 620}, u::kPanel);
    gm.EndingText = u::Label(death, "EndingText", {90, 300, 540, 300}, "", 44, u::kInk);
    gm.d_HighscoreText =
        u::Label(death, "HighscoreText", {90, 640, 540, 60}, "HIGHSCORE: 0", 38, u::kInk);
    engine::Text* deathCoins = u::CoinPill(death, "CoinsPill", {265, 730, 190, 70});
    gm.d_coinsText = deathCoins;
    auto* restart =
        u::MakeButton(death, "RestartButton", {160, 930, 400, 120}, "RESTART", u::kGreen,
                      u::Bind(&camera, [](game::CameraMovement& c) { c.ResetGame(); }), 56);
    gm.RestartGameBttn = restart->gameObject();
    auto* respawn =
        u::MakeButton(death, "RespawnButton", {160, 1080, 400, 110}, "CONTINUE (VIDEO)", u::kAccent,
                      u::Bind(&gm, [](game::GameManager& g) { g.ShowRespawnAd(); }), 38);
    respawn->gameObject()->SetActive(false);
    gm.RespawnButton = respawn->gameObject();
}

}  // namespace content
