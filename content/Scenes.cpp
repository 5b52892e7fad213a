#include "content/Scenes.h"

#include "content/DemoScene.h"
#include "content/GameplayScene.h"

namespace content {

void RegisterScenes() {
    RegisterDemoScene();
    RegisterGameplayScene();
}

std::string FirstScene() { return kGameplayScene; }

}  // namespace content
