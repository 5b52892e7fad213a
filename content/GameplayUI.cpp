/*
 * Builds the gameplay scene's screens in one pass and wires them to the objects that run them. It
 * makes two canvases, one under gameParent for the display seen during play and one at the top
 * level for the menus, popups and advert slot. Pointers to the widgets go into fields of the game
 * manager, character, helix controller and settings menu, while the button handlers call back into
 * those objects. Order matters where one part needs another: a parent is made before its children,
 * and the settings icons before the toggles that start with them.
 */
#include "content/GameplayUI.h"

#include "content/TimerFill.h"
#include "content/Tuning.h"
#include "content/UiKit.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "game/RateMeMenu.h"
#include "game/SettingsMenu.h"
#include "player/CharacterMovement.h"

namespace content {

using engine::Ref;
using engine::SceneObject;
using engine::TextAlign;
namespace u = ui;


// Button handlers go on using gm, camera and character after this call, so pass the scene's own
// objects and not temporaries. Rects are x, y, width and height, with y growing downwards.
// Children of a group or popup are placed in the full 720x1280 frame, but children of a panel or
// button count from that parent's corner, so a widget moved between the two kinds of parent needs
// new numbers.
void BuildGameplayUI(game::GameManager& gm, player::CharacterMovement& character, game::HelixController& helix,
                     game::CameraMovement& camera, const Tuning& tuning, SceneObject& gameParent) {
    auto* canvasObj = SceneObject::Create("Canvas");
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 1;  // over the heads-up display
    auto* gameUI = u::Group(canvasObj, "GameUI");

    // Heads-up display: part of the world, so it goes with it while the shop is open.
    auto* hudObj = SceneObject::Create("HUD", &gameParent);
    hudObj->AddComponent<engine::Canvas>();
    auto* hud = u::Group(hudObj, "HUDGroup");
    // The run's score and coins show only during a run.
    auto* hudCoins = u::Group(hud, "GameplayCoins", false);
    // The score and the coin pill share one hidden group, and the manager gets that group as well,
    // so a single switch brings in both.
    gm.scoreText = u::Label(hudCoins, "ScoreText", {0, 90, 720, 150}, "00", 120);
    engine::Text* runCoins = u::CoinPill(hudCoins, "GameplayCoinsPill", {500, 40, 190, 70});
    gm.gameplayCoinsText = runCoins;
    gm.gameplayCoinsTextParent = hudCoins;
    // The manager is given the panel's object, so switching it takes the caption along. It hangs
    // on the HUD group and not on the coins group, which keeps its visibility separate from
    // theirs.
    auto* doubleCoins = u::Panel(hud, "DoubleCoinsText", {520, 122, 170, 50}, {0.62f, 0.35f, 1.0f, 0.9f});
    doubleCoins->raycastTarget = false;
    u::Label(doubleCoins->gameObject(), "Text", {0, 0, 170, 50}, "x2 COINS", 30);
    doubleCoins->gameObject()->SetActive(false);
    gm.DoubleCoinsText = doubleCoins->gameObject();
    // Starts empty and inactive, so showing a caption takes both steps: set the text and activate
    // the object.
    auto* centre = u::Label(hud, "PowerupCollectText", {0, 500, 720, 110}, "", 64, u::kGold);
    centre->gameObject()->SetActive(false);
    character.PowerupCollectText = centre;
    // The radial fill lets the circle be drawn as a wedge. The character receives the animator and
    // not the image; its single state is named "Timer", and code that plays it must use that name.
    auto* timer = u::Panel(hud, "RainbowTimer", {40, 40, 100, 100}, {1, 1, 1, 0.95f}, "circle");
    timer->fillMethod = engine::FillMethod::Radial;
    timer->raycastTarget = false;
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

    // Start menu.
    auto* menu = u::Group(gameUI, "StartingUI");
    gm.StartingUIObject = menu;
    u::Label(menu, "Title", {0, 250, 720, 200}, "SKYPAW\n<size=110>BOUNCE</size>", 80, u::kWhite);
    gm.HighscoreText = u::Label(menu, "HighscoreText", {0, 470, 720, 60}, "HIGHSCORE: 0", 40);
    engine::Text* balance = u::CoinPill(menu, "CoinsPill", {500, 40, 190, 70});
    gm.coinsText = balance;
    gm.PlayGameBttn = u::MakeButton(menu, "PlayButton", {160, 930, 400, 130}, "PLAY", u::kGreen,
                                    u::Bind(&gm, [](game::GameManager& g) { g.PlayGame(); }), 64);
    // The lower row has three slots 180 wide with 30 between them: 60 to 240, 270 to 450 and 480
    // to 660, leaving 60 at both edges of the frame. The middle slot is the free coins button's,
    // so the row has a gap while that is hidden.
    auto* shopBtn = u::MakeButton(menu, "ShopButton", {60, 1090, 180, 110}, "SHOP", u::kAccent,
                                  u::Bind(&camera, [](game::CameraMovement& c) { c.OpenShop(); }), 38);
    // Placed from the shop button's corner: the button is 180 wide, so 150 + 44 = 194 puts the
    // badge 14 past its right edge, and y = -14 lifts it as far above the top. It takes no
    // touches, so a tap on the overlap still reaches the button.
    auto* badge = u::Panel(shopBtn->gameObject(), "ShopNotification", {150, -14, 44, 44}, {0.95f, 0.2f, 0.25f, 1}, "circle");
    u::Label(badge->gameObject(), "Text", {0, 0, 44, 44}, "!", 30);
    badge->raycastTarget = false;
    badge->gameObject()->SetActive(false);
    gm.ShopNotification = badge->gameObject();
    // The hidden group carries the offer's visibility, separately from the button that the manager
    // also holds.
    auto* earn = u::Group(menu, "InterstitialRewardVideo", false);
    gm.InterstitialRewardVideo = earn;
    gm.EarnCoinsBttn = u::MakeButton(earn, "EarnCoinsButton", {270, 1090, 180, 110}, "FREE\nCOINS", u::kGold,
                                     u::Bind(&gm, [](game::GameManager& g) { g.ShowRewardedAd(); }), 30);
    gm.SettingsBttn = u::MakeButton(menu, "SettingsButton", {480, 1090, 180, 110}, "SETTINGS", {0.45f, 0.5f, 0.85f, 1},
                                    u::Bind(&gm, [](game::GameManager& g) { g.OpenSettings(); }), 30);
    // A child of gameUI and not of the start menu, so hiding the menu does not hide the hand. It
    // overlaps the shop button's lower right corner, where it would otherwise catch taps meant for
    // the button.
    auto* tutorialHand = u::Panel(gameUI, "ShopTutorialHand", {170, 1180, 80, 80}, u::kWhite, "hand");
    tutorialHand->raycastTarget = false;
    tutorialHand->gameObject()->SetActive(false);
    gm.ShopTutorialHand = tutorialHand->gameObject();

    // Death screen.
    auto* death = u::Group(gameUI, "DeathUI", false);
    gm.DeathUI = death;
    u::Panel(death, "Shade", {0, 0, 720, 1280}, u::kShade, "rect");
    u::Panel(death, "Card", {90, 260, 540, 620}, u::kPanel);
    gm.EndingText = u::Label(death, "EndingText", {90, 300, 540, 300}, "", 44, u::kInk);
    gm.d_HighscoreText = u::Label(death, "HighscoreText", {90, 640, 540, 60}, "HIGHSCORE: 0", 38, u::kInk);
    engine::Text* deathCoins = u::CoinPill(death, "CoinsPill", {265, 730, 190, 70});
    gm.d_coinsText = deathCoins;
    // Restarting goes through the camera, unlike the other button here, which calls the manager.
    // Both buttons are stored as scene objects, so the manager can show or hide them whole.
    auto* restart = u::MakeButton(death, "RestartButton", {160, 930, 400, 120}, "RESTART", u::kGreen,
                                  u::Bind(&camera, [](game::CameraMovement& c) { c.ResetGame(); }), 56);
    gm.RestartGameBttn = restart->gameObject();
    auto* respawn = u::MakeButton(death, "RespawnButton", {160, 1080, 400, 110}, "CONTINUE (VIDEO)", u::kAccent,
                                  u::Bind(&gm, [](game::GameManager& g) { g.ShowRespawnAd(); }), 38);
    respawn->gameObject()->SetActive(false);
    gm.RespawnButton = respawn->gameObject();

    // Settings panel.
    auto* settings = u::Popup(canvasObj, "SettingsParent", {90, 250, 540, 780});
    gm.SettingsParent = settings;
    // The component must exist before the buttons below, because their handlers are bound to it.
    auto* menuSettings = settings->AddComponent<game::SettingsMenu>();
    menuSettings->publisherSite = tuning.publisherSite;
    u::Label(settings, "Title", {90, 280, 540, 80}, "SETTINGS", 56, u::kInk);
    // These sprites must be set before the toggles are built, since each toggle copies its "on"
    // sprite as the first icon.
    menuSettings->MusicBttnOn = u::Shape("music-on");
    menuSettings->MusicBttnOff = u::Shape("music-off");
    menuSettings->SFXBttnOn = u::Shape("sound-on");
    menuSettings->SFXBttnOff = u::Shape("sound-off");
    // Builds one square toggle and returns its icon, which the menu keeps so that it can swap the
    // sprite. The icon is centred: (200 - 120) / 2 = 40 on each side, with the caption below it
    // from y = 140. With x at 140 and 380 the two buttons leave 40 between them and 50 to each
    // edge of the card.
    auto toggle = [&](const char* name, float x, const char* caption, engine::SpritePtr on, auto op) {
        auto* b = u::MakeButton(settings, name, {x, 400, 200, 200}, "", {0.45f, 0.5f, 0.85f, 1},
                                u::Bind(menuSettings, op));
        auto* icon = u::Panel(b->gameObject(), "Icon", {40, 20, 120, 120}, u::kWhite, "");
        icon->sprite = on;
        icon->raycastTarget = false;
        u::Label(b->gameObject(), "Text", {0, 140, 200, 50}, caption, 30);
        return icon;
    };
    menuSettings->MusicBttn = toggle("MusicButton", 140, "MUSIC", menuSettings->MusicBttnOn,
                                     [](game::SettingsMenu& m) { m.ToggleMusic(); });
    menuSettings->SFXBttn = toggle("SFXButton", 380, "SOUND", menuSettings->SFXBttnOn,
                                   [](game::SettingsMenu& m) { m.ToggleSFX(); });
    u::MakeButton(settings, "TermsButton", {140, 640, 440, 80}, "TERMS OF SERVICE", {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(menuSettings, [](game::SettingsMenu& m) { m.TOS_Bttn(); }), 32);
    u::MakeButton(settings, "PrivacyButton", {140, 735, 440, 80}, "PRIVACY POLICY", {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(menuSettings, [](game::SettingsMenu& m) { m.PP_Bttn(); }), 32);
    auto* consent = u::MakeButton(settings, "ConsentButton", {140, 830, 440, 70}, "ADVERT CONSENT", u::kPink, nullptr, 30);
    consent->gameObject()->SetActive(false);
    menuSettings->ConsentForm = consent;
    menuSettings->versionText = u::Label(settings, "VersionText", {90, 872, 540, 40}, "", 26, u::kInk);
    u::MakeButton(settings, "CloseSettingsButton", {210, 922, 300, 70}, "CLOSE", u::kAccent,
                  u::Bind(&gm, [](game::GameManager& g) { g.CloseSettings(); }), 36);

    // Coin-video reward popup.
    auto* reward = u::Popup(canvasObj, "InterstitialRewardVideoPopup", {90, 420, 540, 420});
    gm.InterstitialRewardVideoPopup = reward;
    // The amount is written into the text once, here, from the same tuning value that the claim
    // button pays out, so the two agree.
    u::Label(reward, "Text", {90, 460, 540, 160}, "YOU EARNED\n<size=70>" + std::to_string(tuning.rewardVideoCoins) + " COINS</size>", 44, u::kInk);
    int amount = tuning.rewardVideoCoins;
    Ref<SceneObject> rewardRef(reward);
    // Written out by hand because it needs two objects and a number. Both references are tested at
    // the click, since either object may be gone by then, and the amount is copied so that the
    // handler does not depend on the tuning reference.
    u::MakeButton(reward, "ClaimButton", {210, 700, 300, 100}, "CLAIM", u::kGreen, [ref = Ref<game::GameManager>(&gm), rewardRef, amount] {
        if (ref) ref->AddCoins(amount);
        if (rewardRef) rewardRef->SetActive(false);
    });

    // Rate-me popup.
    auto* rate = u::Popup(canvasObj, "RateMeMenu", {90, 380, 540, 480});
    gm.RateMeMenu = rate;
    auto* rateMenu = rate->AddComponent<game::RateMeMenu>();
    rateMenu->storeSite = tuning.storeSite;
    u::Label(rate, "Text", {90, 420, 540, 200}, "ENJOYING\n<size=64>SKYPAW BOUNCE?</size>", 44, u::kInk);
    u::MakeButton(rate, "RateUsButton", {160, 640, 400, 100}, "RATE US", u::kGreen,
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.RateUs(); }));
    u::MakeButton(rate, "RateNotNowButton", {160, 760, 400, 80}, "NOT NOW", {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(rateMenu, [](game::RateMeMenu& r) { r.ClosePopup(); }), 36);

    // The house-advert display, filled in by the promotion services.
    gm.HouseAd = u::Group(canvasObj, "HouseAd", false);

    // Unlock popup.
    auto* unlock = u::Popup(canvasObj, "UnlockPopup", {80, 300, 560, 660});
    character.UnlockPopup = unlock;
    // The portrait is a plain white circle and both texts are empty until the character fills them
    // through these fields.
    character.Portrait = u::Panel(unlock, "Portrait", {260, 340, 200, 200}, u::kWhite, "circle");
    character.UnlockName = u::Label(unlock, "UnlockName", {80, 560, 560, 80}, "", 52, u::kAccent);
    character.UnlockText = u::Label(unlock, "UnlockText", {100, 640, 520, 160}, "", 32, u::kInk);
    u::MakeButton(unlock, "UnlockOkButton", {210, 840, 300, 90}, "GREAT!", u::kGreen,
                  u::Bind(&character, [](player::CharacterMovement& c) { c.CloseUnlockPopup(); }));
}

}  // namespace content
