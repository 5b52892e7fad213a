#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace content {

// Shows its target while adverts may be offered at all (the region has answered and the device
// is online), as the game manager does for the menu's house adverts. With needsAdverts it also
// waits for the house-advert feed (downloaded or cached), so a display enabled before it would
// not ask an empty slot list.
class AdvertGate : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;
    bool needsAdverts = false;

    void Update() override;
};

}  // namespace content
