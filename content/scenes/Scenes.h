#pragma once
#include <string>

namespace content {

// Registers every scene of the game with the running engine's scene loader, and the pictograms
// its screens draw with the engine's UI system.
void RegisterScenes();
// The scene the app opens first.
std::string FirstScene();
// Reads the designer's data now, so that a broken file stops the start instead of leaving an
// empty scene; throws std::runtime_error naming the file and the place in it.
void LoadDesignerData();

}  // namespace content
