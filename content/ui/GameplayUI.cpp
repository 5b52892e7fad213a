#include "content/ui/GameplayUI.h"

#include "content/ui/HouseAdScreens.h"
#include "content/ui/Screens.h"
#include "content/ui/ShopExitFade.h"
#include "content/ui/UiKit.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "game/GameManager.h"
#include "game/SettingsMenu.h"
#include "promo/BQConsentForm.h"

namespace content {

void BuildGameplayUI(game::GameManager& gm, player::CharacterMovement& character,
                     game::HelixController& helix, game::CameraMovement& camera,
                     const Tuning& tuning, engine::SceneObject& gameParent) {
    auto* canvasObj = engine::SceneObject::Create("Canvas");
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 1;  // over the heads-up display
    auto* gameUI = ui::Group(canvasObj, "GameUI");
    BuildHud(gameParent, gm, character, helix);
    BuildStartMenu(gameUI, gm, camera);
    BuildDeathScreen(gameUI, gm, camera);
    auto* veil = ui::Panel(gameUI, "ShopExitVeil", {0, 0, 720, 1280}, ui::kWhite, "rect");
    veil->raycastTarget = false;
    ui::Cover(veil);
    veil->gameObject()->SetActive(false);
    auto* fade = canvasObj->AddComponent<ShopExitFade>();
    fade->gm = &gm;
    fade->veil = veil;
    // Popups and panels sit on the canvas itself, after the screens, so they draw over them.
    BuildSettingsPanel(canvasObj, gm);
    BuildRewardPopup(canvasObj, gm, tuning);
    BuildRateMePopup(canvasObj, gm);
    // The menu's house adverts, shown by the game manager once adverts may be shown; the death
    // screen's; the more-games panel opened from the menu.
    gm.HouseAd = ui::Group(gm.StartingUIObject.get(), "HouseAd", false);
    BuildMenuHouseAds(gm.HouseAd.get(), canvasObj);
    BuildDeathHouseAd(gm.DeathUI.get());
    BuildMoreGames(canvasObj, gm.StartingUIObject.get());
    BuildUnlockPopup(canvasObj, character);
    // The settings card's consent button reopens the consent form; the form's privacy link
    // opens the page the settings card links.
    auto* settings = gm.SettingsParent->GetComponent<game::SettingsMenu>();
    promo::BQConsentForm* consent =
        BuildConsentForm(ui::Bind(settings, [](game::SettingsMenu& m) { m.PP_Bttn(); }));
    if (settings && settings->ConsentForm)
        settings->ConsentForm->AddListener(
            ui::Bind(consent, [](promo::BQConsentForm& f) { f.Show(); }));
    BuildLinkNotice(canvasObj);
    BuildPauseCard();  // over everything
}

}  // namespace content
