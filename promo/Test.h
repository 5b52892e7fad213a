#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace promo {

// Loads the cached house-advert feed, starts its fetch once the device is online, and shows its
// video-advert object once the first advert has a video file.
class Test : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> advert;

    void Start() override;
    void Update() override;

  private:
    bool waitingForNetwork_ = false;
};

}  // namespace promo
