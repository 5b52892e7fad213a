#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace promo {

// Starts the house-advert feed and shows its video-advert object once the first advert has a
// video file.
class Test : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> advert;

    void Start() override;
    void Update() override;
};

}  // namespace promo
