/*
 * Plain data on top of a widget: a sprite, a fill method and a fill amount.
 */
#pragma once
#include "engine/Sprite.h"
#include "engine/Widget.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Widget {
  public:
    SpritePtr sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
};

}  // namespace engine
