/*
 * Names the four states the game can be in; the helix code refuses turning in Menu and Shopping.
 */
#pragma once
#include <cstdint>

namespace game {

enum class GameState : std::int32_t { Menu = 0, Gameplay = 1, Respawning = 2, Shopping = 3 };

}  // namespace game
