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
    // Successive popups start a little apart, so a fast fall does not stack them into one blur.
    void Start() override {
        static int count = 0;
        const float offsets[] = {0.0f, 0.45f, -0.45f, 0.25f, -0.25f};
        transform()->SetLocalPosition(transform()->localPosition() + engine::Vec3{offsets[count++ % 5], 0, 0});
    }
    void Update() override {
        age_ += engine::Time::deltaTime();
        transform()->SetLocalPosition(transform()->localPosition() + engine::Vec3{0, speed * engine::Time::deltaTime(), 0});
        if (auto* t = GetComponent<engine::Text>()) t->color.a = std::max(0.0f, 1.0f - age_ / life);
    }

private:
    float age_ = 0;
};

}  // namespace content
