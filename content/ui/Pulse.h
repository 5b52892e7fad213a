#pragma once
#include <cmath>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Widget.h"

namespace content {

// Grows and shrinks a widget about its centre: a pointer that breathes is one to follow.
class Pulse : public engine::Component {
  public:
    float amount = 0.12f;
    float perSecond = 1.6f;
    void Start() override {
        if (auto* w = GetComponent<engine::Widget>()) base_ = w->rect;
    }
    void Update() override {
        auto* w = GetComponent<engine::Widget>();
        if (!w) return;
        float k = 1.0f + amount * 0.5f *
                             (1.0f + std::sin(static_cast<float>(engine::Engine::Get().time()) *
                                              perSecond * 6.2831853f));
        w->rect = {base_.x - base_.width * (k - 1) * 0.5f, base_.y - base_.height * (k - 1) * 0.5f,
                   base_.width * k, base_.height * k};
    }

  private:
    engine::Rect base_{};
};

}  // namespace content
