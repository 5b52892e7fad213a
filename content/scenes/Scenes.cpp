/*
 * Gathers the start-up steps for scenes and data, which need a running engine for registration but
 * not for reading the data.
 */
#include "content/scenes/Scenes.h"

#include "content/Catalogue.h"
#include "content/Tuning.h"
#include "content/scenes/BootScene.h"
#include "content/scenes/DemoScene.h"
#include "content/scenes/GameplayScene.h"
#include "content/ui/Pictograms.h"
#include "content/ui/UiKit.h"
#include "engine/Engine.h"
#include "engine/UISystem.h"

namespace content {

void RegisterScenes() {
    RegisterPictograms();
    engine::Engine::Get().ui().style = ui::Style();
    RegisterBootScene();
    RegisterDemoScene();
    RegisterGameplayScene();
}

std::string FirstScene() { return kBootScene; }

void LoadDesignerData() {
    // The results are dropped; the calls matter only because first use loads the data.
    Tuning::Get();
    Catalogue::Get();
}

}  // namespace content
