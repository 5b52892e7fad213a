#pragma once
#include <string>

namespace content {

// Registers every scene of the game with the running engine's scene loader.
void RegisterScenes();
// The scene the app opens first.
std::string FirstScene();

}  // namespace content
