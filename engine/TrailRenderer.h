#pragma once
#include "engine/ColorGradient.h"
#include "engine/Component.h"

namespace engine {

// A fading ribbon behind a moving object; backends keep the point history.
class TrailRenderer : public Component {
  public:
    ColorGradient colorGradient;
    float time = 0.4f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
};

}  // namespace engine
