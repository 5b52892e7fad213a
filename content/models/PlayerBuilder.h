#pragma once
#include "engine/SceneObject.h"

namespace player {
class CharacterMovement;
}

namespace content {

// The character: body, collider, trail, the three animals with menu and in-game models,
// animators, effect templates, clips and skins. UI references are wired by the scene.
player::CharacterMovement* BuildPlayer();

}  // namespace content
