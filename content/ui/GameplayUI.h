#pragma once

namespace game {
class GameManager;
class HelixController;
class CameraMovement;
}  // namespace game
namespace player {
class CharacterMovement;
}

namespace engine {
class SceneObject;
}

namespace content {

struct Tuning;

// Builds the screen-space canvas of the gameplay scene (menu, heads-up display, death screen,
// popups and panels; the heads-up display lives under the world root) and wires it into the game
// manager, the character and the tower.
void BuildGameplayUI(game::GameManager& gm, player::CharacterMovement& character,
                     game::HelixController& helix, game::CameraMovement& camera,
                     const Tuning& tuning, engine::SceneObject& gameParent);

}  // namespace content
