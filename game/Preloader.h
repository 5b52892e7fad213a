#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/SceneLoader.h"
#include "engine/TimedTask.h"

namespace game {

// The boot scene's only logic: fixes the frame rate, wakes the advert services early, records the
// app start and, after a short pause, loads the gameplay scene in the background.
class Preloader : public engine::Component {
  public:
    static constexpr double kPause = 2.5;

    std::shared_ptr<engine::AsyncOperation> op;

    void Start() override;

  private:
    engine::TimedTask Load();
};

}  // namespace game
