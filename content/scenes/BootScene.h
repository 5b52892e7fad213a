#pragma once
#include <string>

namespace content {

// The boot scene: a splash while the advert services wake and the gameplay scene loads.
void BuildBootScene();
void RegisterBootScene();
inline const std::string kBootScene = "Boot";

}  // namespace content
