#pragma once
#include "engine/Component.h"
#include "engine/Engine.h"

namespace content {

// Turns a pick-up about its vertical axis so it catches the eye.
class Spin : public engine::Component {
  public:
    float degreesPerSecond = 120.0f;
    void Update() override {
        transform()->Rotate(
            engine::Vec3::up(),
            degreesPerSecond * static_cast<float>(engine::Engine::Get().deltaTime()));
    }
};

}  // namespace content
