#pragma once
#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Text.h"

namespace content {

// Lifts a popup text and fades it out over its life.
class FloatUp : public engine::Component {
  public:
    float speed = 2.2f;
    float life = 1.0f;
    // Successive popups start a little apart, so a fast fall does not stack them into one blur.
    void Start() override {
        static int count = 0;
        const float offsets[] = {0.0f, 0.4f, 0.2f};
        transform()->SetLocalPosition(transform()->localPosition() +
                                      engine::Vec3{offsets[count++ % 3], 0, 0});
    }
    // Solid (and so outlined) for most of its life, then a quick fade: a see-through number
    // over the grey pole cannot be read.
    void Update() override {
        const float dt = static_cast<float>(engine::Engine::Get().deltaTime());
        age_ += dt;
        transform()->SetLocalPosition(transform()->localPosition() +
                                      engine::Vec3{0, speed * dt, 0});
        float fade = std::clamp((life - age_) / (life * 0.35f), 0.0f, 1.0f);
        if (auto* t = GetComponent<engine::Text>()) t->color.a = fade;
    }

  private:
    float age_ = 0;
};

}  // namespace content
