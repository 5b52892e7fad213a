/*
 * Shows and changes the mute flags, which live in the game manager and not in the panel. OnEnable
 * brings the pictures and version line up to date when the panel opens, and each toggle flips a
 * flag, has the manager apply it and then swaps the picture.
 */
#include "game/SettingsMenu.h"

#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "promo/BQConsentForm.h"
#include "services/PluginInterface.h"

namespace game {

void SettingsMenu::OnEnable() {
    GameManager* gm = GameManager::instance.get();
    // Only the muted picture is set here; otherwise the image keeps the sprite it has.
    if (gm && gm->MuteMusic && MusicBttn) MusicBttn->sprite = MusicBttnOff;
    if (gm && gm->MuteSFX && SFXBttn) SFXBttn->sprite = SFXBttnOff;
    if (versionText) versionText->text = "VERSION: " + engine::Engine::Get().app().version;
}

void SettingsMenu::Update() {
    if (ConsentForm) {
        // Read again on every update because the consent region can become known while the panel
        // is open. The comparison keeps SetActive for real changes.
        bool show = promo::BQConsentForm::isInEEAOrUnknown;
        if (ConsentForm->gameObject()->activeSelf() != show)
            ConsentForm->gameObject()->SetActive(show);
    }
}

void SettingsMenu::ToggleMusic() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // The flag flips first, so the manager's call and the picture below both work from the new
    // value.
    gm->MuteMusic = !gm->MuteMusic;
    gm->MuteMusicPlayer();
    if (MusicBttn) MusicBttn->sprite = gm->MuteMusic ? MusicBttnOff : MusicBttnOn;
}

void SettingsMenu::ToggleSFX() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    gm->MuteSFX = !gm->MuteSFX;
    gm->MuteSFXPlayer();
    if (SFXBttn) SFXBttn->sprite = gm->MuteSFX ? SFXBttnOff : SFXBttnOn;
}

// The publisher's web site is a configuration key, like every other host the game calls.
void SettingsMenu::TOS_Bttn() {
    engine::Engine::Get().app().OpenURL(services::PluginInterface::GetKey("Publisher/WebSite") +
                                        "/tos");
}
void SettingsMenu::PP_Bttn() {
    engine::Engine::Get().app().OpenURL(services::PluginInterface::GetKey("Publisher/WebSite") +
                                        "/privacy");
}

}  // namespace game
