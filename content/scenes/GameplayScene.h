#pragma once
#include <string>

namespace content {

// The gameplay scene: camera, timer record, game manager, tower, character and every screen.
void BuildGameplayScene();
void RegisterGameplayScene();
inline const std::string kGameplayScene = "Gameplay";

}  // namespace content
