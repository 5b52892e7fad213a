#pragma once
#include "engine/Component.h"
#include "engine/Text.h"
#include "engine/Time.h"

namespace content {

// Lifts a popup text and fades it out over its life.
class FloatUp : public engine::Component {
public:
    float speed = 1.5f;
    float life = 1.0f;
    void Update() override {
        age_ += engine::Time::deltaTime();
        transform()->SetLocalPosition(transform()->localPosition() + engine::Vec3{0, speed * engine::Time::deltaTime(), 0});
        if (auto* t = GetComponent<engine::Text>()) t->color.a = std::max(0.0f, 1.0f - age_ / life);
    }

private:
    float age_ = 0;
};

}  // namespace content
