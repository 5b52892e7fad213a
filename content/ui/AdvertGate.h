#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace content {

// Shows its target while adverts may be offered at all (the region has answered and the device
// is online), as the game manager does for the menu's house adverts.
class AdvertGate : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;

    void Update() override;
};

}  // namespace content
