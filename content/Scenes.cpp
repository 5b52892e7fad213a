/*
 * Registers the three scenes, names the boot scene as the first, and loads the designer data up
 * front, so that bad data throws there and not in mid-game.
 */
#include "content/Scenes.h"

#include "content/BootScene.h"
#include "content/Catalogue.h"
#include "content/DemoScene.h"
#include "content/GameplayScene.h"
#include "content/Tuning.h"

namespace content {

void RegisterScenes() {
    RegisterBootScene();
    RegisterDemoScene();
    RegisterGameplayScene();
}

std::string FirstScene() { return kBootScene; }

void LoadDesignerData() {
    Tuning::Get();
    Catalogue::Get();
}

}  // namespace content
