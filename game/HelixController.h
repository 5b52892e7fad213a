#pragma once
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Template.h"

namespace engine {
class SceneObject;
}

namespace game {

// The tower's pivot: builds the six rings and turns the tower under a horizontal finger drag.
class HelixController : public engine::Component {
  public:
    static constexpr float kRingSpacing = 3.0f;
    static constexpr int kRingCount = 6;

    engine::Template PlatformPrefab;
    engine::Ref<engine::SceneObject> Player;
    bool canMoveHelix = true;
    engine::Ref<engine::SceneObject> Tutorial;
    // Where the finger turning the tower was at its last move; none while no drag turns it.
    std::optional<engine::Vec2> lastTapPos;
    float delta = 0;
    std::vector<engine::Ref<engine::SceneObject>> Platforms;
    engine::Ref<engine::SceneObject> PlatformParent;

    void Update() override;
    void SpawnNewPlatform();
};

}  // namespace game
