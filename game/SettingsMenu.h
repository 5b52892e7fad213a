#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

// The settings panel: music and sound toggles, the version line, the terms and privacy pages and,
// in the consent region, the button that reopens the consent form.
class SettingsMenu : public engine::Component {
  public:
    engine::Ref<engine::Button> ConsentForm;
    engine::Ref<engine::Image> MusicBttn;
    engine::SpritePtr MusicBttnOn, MusicBttnOff;
    engine::Ref<engine::Image> SFXBttn;
    engine::SpritePtr SFXBttnOn, SFXBttnOff;
    engine::Ref<engine::Text> versionText;

    void OnEnable() override;
    void Update() override;

    void ToggleMusic();
    void ToggleSFX();
    void TOS_Bttn();
    void PP_Bttn();
};

}  // namespace game
