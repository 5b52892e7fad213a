#pragma once
#include <cmath>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace content {

// A short decaying shake of the camera. The offset is added for the picture and taken off
// again before the camera's own physics step, so the follow rule never sees it.
class CameraShake : public engine::Component {
  public:
    static constexpr int kExecutionOrder = -1000;
    void Kick(float seconds, float strength) {
        left_ = total_ = seconds;
        strength_ = strength;
    }
    void FixedUpdate() override { TakeOff(); }
    void Update() override {
        TakeOff();
        if (left_ <= 0) return;
        left_ -= static_cast<float>(engine::Engine::Get().deltaTime());
        float fade = std::max(0.0f, left_ / total_);
        float t = static_cast<float>(engine::Engine::Get().time()) * 55.0f;
        offset_ = engine::Vec3{std::sin(t), std::cos(t * 1.3f), 0} * (strength_ * fade);
        transform()->SetPosition(transform()->position() + offset_);
    }

  private:
    void TakeOff() {
        if (offset_ == engine::Vec3{}) return;
        transform()->SetPosition(transform()->position() - offset_);
        offset_ = {};
    }
    float left_ = 0, total_ = 1, strength_ = 0;
    engine::Vec3 offset_{};
};

}  // namespace content
