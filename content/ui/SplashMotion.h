#pragma once
#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Image.h"

namespace content {

// The boot splash is alive while it loads: the paw bounces and the bar fills over the wait.
class SplashMotion : public engine::Component {
  public:
    engine::Ref<engine::Image> paw, bar;
    float seconds = 2.5f;
    void Start() override {
        if (paw) pawRect_ = paw->rect;
    }
    void Update() override {
        float t = static_cast<float>(engine::Engine::Get().time());
        if (paw) {
            float hop = std::abs(std::sin(t * 5.0f));
            paw->rect = {pawRect_.x, pawRect_.y - 60.0f * hop, pawRect_.width, pawRect_.height};
        }
        if (bar) bar->fillAmount = std::clamp(t / seconds, 0.0f, 1.0f);
    }

  private:
    engine::Rect pawRect_{};
};

}  // namespace content
