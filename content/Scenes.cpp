#include "content/Scenes.h"

#include "content/BootScene.h"
#include "content/DemoScene.h"
#include "content/GameplayScene.h"

namespace content {

void RegisterScenes() {
    RegisterBootScene();
    RegisterDemoScene();
    RegisterGameplayScene();
}

std::string FirstScene() { return kBootScene; }

}  // namespace content
