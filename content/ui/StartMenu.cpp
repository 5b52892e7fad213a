#include "content/ui/Pulse.h"
#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"

namespace content {

namespace u = ui;

void BuildStartMenu(engine::SceneObject* parent, game::GameManager& gm,
                    game::CameraMovement& camera) {
    auto* menu = u::Group(parent, "StartingUI");
    gm.StartingUIObject = menu;
    u::Label(menu, "Title", {0, 250, 720, 200}, "SKYPAW\n<size=110>BOUNCE</size>", 80, u::kWhite);
    gm.HighscoreText = u::Label(menu, "HighscoreText", {0, 470, 720, 60}, "HIGHSCORE: 0", 40);
    // Without a store the progress of this session is lost at exit; the player should know
    // before playing, not find the shop empty next time.
    if (!engine::Engine::Get().prefs().problem().empty())
        u::Label(menu, widgets::kSaveNotice, {40, 540, 640, 90},
                 "PROGRESS CANNOT BE SAVED\n<size=26>THIS SESSION</size>", 34,
                 {1.0f, 0.85f, 0.3f, 1});
    engine::Text* balance = u::CoinPill(menu, "CoinsPill", {500, 40, 190, 70});
    gm.coinsText = balance;
    gm.PlayGameBttn =
        u::MakeButton(menu, widgets::kPlayButton, {160, 930, 400, 130}, "PLAY", u::kGreen,
                      u::Bind(&gm, [](game::GameManager& g) { g.PlayGame(); }), 64);
    auto* shopBtn =
        u::MakeButton(menu, widgets::kShopButton, {60, 1074, 180, 106}, "SHOP", u::kAccent,
                      u::Bind(&camera, [](game::CameraMovement& c) { c.OpenShop(); }), 38);
    auto* badge = u::Panel(shopBtn->gameObject(), "ShopNotification", {150, -14, 44, 44},
                           {0.95f, 0.2f, 0.25f, 1}, "circle");
    u::Label(badge->gameObject(), "Text", {0, 0, 44, 44}, "!", 30);
    badge->raycastTarget = false;
    badge->gameObject()->SetActive(false);
    gm.ShopNotification = badge->gameObject();
    auto* earn = u::Group(menu, "InterstitialRewardVideo", false);
    gm.InterstitialRewardVideo = earn;
    gm.EarnCoinsBttn =
        u::MakeButton(earn, widgets::kEarnCoinsButton, {270, 1074, 180, 106}, "FREE\nCOINS",
                      u::kGold, u::Bind(&gm, [](game::GameManager& g) { g.ShowRewardedAd(); }), 30);
    gm.SettingsBttn = u::MakeButton(
        menu, widgets::kSettingsButton, {480, 1074, 180, 106}, "SETTINGS", {0.45f, 0.5f, 0.85f, 1},
        u::Bind(&gm, [](game::GameManager& g) { g.OpenSettings(); }), 26);
    // Locked by the first-death tutorial: a padlock says so.
    for (engine::Button* b : {gm.PlayGameBttn.get(), gm.EarnCoinsBttn.get(), gm.SettingsBttn.get()})
        u::Padlock(b);
    auto* tutorialHand =
        u::Panel(parent, widgets::kShopTutorialHand, {170, 1180, 80, 80}, u::kWhite, "hand");
    tutorialHand->raycastTarget = false;
    tutorialHand->gameObject()->AddComponent<Pulse>();
    u::Label(tutorialHand->gameObject(), "Caption", {90, 26, 340, 50}, "NEW LOOKS INSIDE!", 30,
             u::kGold, engine::TextAlign::Left);
    tutorialHand->gameObject()->SetActive(false);
    gm.ShopTutorialHand = tutorialHand->gameObject();
}

}  // namespace content
