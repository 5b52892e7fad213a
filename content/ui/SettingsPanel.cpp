/*
 * Builds the settings popup under `parent` and leaves it with the game manager as SettingsParent.
 * A SettingsMenu component on the popup keeps the pictures, the toggle icons, the consent button
 * and the version text, and the toggle and link buttons call back into it, while CLOSE goes to the
 * game manager. The icon's sprite is the state the toggles share with ToggleLook, which compares
 * it with the off picture each frame and recolours the button.
 */
#include "content/ui/Screens.h"
#include "content/ui/ToggleLook.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "game/GameManager.h"
#include "game/SettingsMenu.h"

namespace content {

namespace u = ui;

void BuildSettingsPanel(engine::SceneObject* parent, game::GameManager& gm) {
    auto* settings = u::Popup(parent, "SettingsParent", {90, 250, 540, 780});
    gm.SettingsParent = settings;
    auto* menuSettings = settings->AddComponent<game::SettingsMenu>();
    u::Label(settings, "Title", {90, 280, 540, 80}, "SETTINGS", 56, u::kInk);
    // Set before the toggles are built: each toggle copies these handles when it is made, so a
    // later assignment here would not reach its icon or its ToggleLook.
    menuSettings->MusicBttnOn = u::Shape("music-on");
    menuSettings->MusicBttnOff = u::Shape("music-off");
    menuSettings->SFXBttnOn = u::Shape("sound-on");
    menuSettings->SFXBttnOff = u::Shape("sound-off");
    auto toggle = [&](const char* name, float x, const char* caption, engine::SpritePtr on,
                      engine::SpritePtr off, auto op) {
        const engine::Color face{0.45f, 0.5f, 0.85f, 1};
        auto* b =
            u::MakeButton(settings, name, {x, 400, 200, 200}, "", face, u::Bind(menuSettings, op));
        auto* icon = u::Panel(b->gameObject(), "Icon", {40, 20, 120, 120}, u::kWhite, "");
        icon->sprite = on;
        // The icon covers the middle of the button, so it must let the tap through to it.
        icon->raycastTarget = false;
        auto* look = b->gameObject()->template AddComponent<ToggleLook>();
        look->face = b;
        look->icon = icon;
        look->caption = u::Label(b->gameObject(), "Text", {0, 140, 200, 50}, caption, 30);
        // Has to equal the picture the menu shows for "off"; with any other sprite the comparison
        // in ToggleLook fails and the face keeps its on colours.
        look->offPicture = off;
        look->on = face;
        look->off = {0.62f, 0.63f, 0.68f, 1};
        return icon;
    };
    menuSettings->MusicBttn =
        toggle(widgets::kMusicButton, 140, "MUSIC", menuSettings->MusicBttnOn,
               menuSettings->MusicBttnOff, [](game::SettingsMenu& m) { m.ToggleMusic(); });
    menuSettings->SFXBttn =
        toggle("SFXButton", 380, "SOUND", menuSettings->SFXBttnOn, menuSettings->SFXBttnOff,
               [](game::SettingsMenu& m) { m.ToggleSFX(); });
    u::MakeButton(settings, "TermsButton", {140, 630, 440, 72}, "TERMS OF SERVICE",
                  {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(menuSettings, [](game::SettingsMenu& m) { m.TOS_Bttn(); }), 32);
    u::MakeButton(settings, "PrivacyButton", {140, 714, 440, 72}, "PRIVACY POLICY",
                  {0.6f, 0.62f, 0.7f, 1},
                  u::Bind(menuSettings, [](game::SettingsMenu& m) { m.PP_Bttn(); }), 32);
    auto* consent = u::MakeButton(settings, "ConsentButton", {140, 798, 440, 72}, "ADVERT CONSENT",
                                  u::kPink, nullptr, 30);
    consent->gameObject()->SetActive(false);
    menuSettings->ConsentForm = consent;
    menuSettings->versionText =
        u::Label(settings, "VersionText", {90, 878, 540, 40}, "", 26, u::kInk);
    u::MakeButton(settings, widgets::kCloseSettingsButton, {210, 930, 300, 70}, "CLOSE", u::kAccent,
                  u::Bind(&gm, [](game::GameManager& g) { g.CloseSettings(); }), 36);
}

}  // namespace content
