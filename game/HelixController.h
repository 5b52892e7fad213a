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
    // The turn per pixel was tuned on the desktop's window 540 pixels wide (the game's 720-wide
    // frame at this scale): a drag turns by its length in that window's pixels, so the same
    // share of the game's width turns the tower as far at any screen size and pixel density.
    static constexpr float kReferenceScale = 540.0f / 720.0f;
    static constexpr float kPixelsPerDegree = 1.6f;
    static constexpr float kMaxDegreesPerFrame = 25.0f;
    // A screen pixel of a screen of that size in the reference window's pixels.
    static float ReferencePixelsPerPixel(int screenWidth, int screenHeight);

    // Where the finger turning the tower was last; none while no drag turns it.
    std::optional<engine::Vec2> lastTapPos;
    float delta = 0;  // the last move, in the reference window's pixels
    // What drags turned that the tower has yet to turn (it turns at most 25 degrees a frame).
    float pendingDegrees = 0;
    std::vector<engine::Ref<engine::SceneObject>> Platforms;
    engine::Ref<engine::SceneObject> PlatformParent;

    void Update() override;
    void SpawnNewPlatform();
};

}  // namespace game
