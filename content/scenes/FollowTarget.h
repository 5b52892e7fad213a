#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace content {

// Keeps an object level with a target (the pole, the world canvas follow the falling character).
class FollowTarget : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;
    engine::Vec3 offset;
    bool heightOnly = true;
    void Update() override {
        if (!target) return;
        engine::Vec3 t = target->transform().position();
        engine::Vec3 p = transform()->position();
        transform()->SetPosition(heightOnly ? engine::Vec3{p.x, t.y + offset.y, p.z} : t + offset);
    }
};

}  // namespace content
