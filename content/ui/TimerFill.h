#pragma once
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Image.h"

namespace content {

// Drives the shield timer's ring from its animator's "Timer" state: full when it starts, empty at
// the end.
class TimerFill : public engine::Component {
  public:
    float duration = 20.0f;
    void Update() override {
        auto* anim = GetComponent<engine::Animator>();
        auto* img = GetComponent<engine::Image>();
        if (!anim || !img || anim->currentState() != "Timer") return;
        double t = engine::Engine::Get().time() - anim->stateStartTime();
        img->fillAmount = std::clamp(1.0f - static_cast<float>(t) / duration, 0.0f, 1.0f);
    }
};

}  // namespace content
