#pragma once
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Text.h"

namespace content {

// A muted toggle looks off as a whole: grey face and caption, not only another icon.
class ToggleLook : public engine::Component {
  public:
    engine::Ref<engine::Button> face;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> caption;
    engine::SpritePtr offPicture;
    engine::Color on{1, 1, 1, 1}, off{1, 1, 1, 1};
    void Update() override {
        if (!face || !icon) return;
        bool isOff = icon->sprite == offPicture;
        face->color = isOff ? off : on;
        if (caption) caption->color.a = isOff ? 0.6f : 1.0f;
    }
};

}  // namespace content
