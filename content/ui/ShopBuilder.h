#pragma once

namespace game {
class GameManager;
class CameraMovement;
}  // namespace game

namespace content {

// The shop: its root (shown and hidden by the game manager) with the three strips, the model
// templates and its own screen: tabs, the information panel, buy and use, popups.
void BuildShop(game::GameManager& gm, game::CameraMovement& camera);

}  // namespace content
