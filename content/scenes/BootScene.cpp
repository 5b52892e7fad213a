/*
 * Lays out the splash screen and registers it under the boot scene's name. The camera clears to
 * the first score band's background, a canvas holds the paw, title and progress bar, and
 * SplashMotion receives the paw and bar to work on. A separate object carries the Preloader.
 */
#include "content/scenes/BootScene.h"

#include "content/Tuning.h"
#include "content/ui/SplashMotion.h"
#include "content/ui/UiKit.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/Preloader.h"

namespace content {

void BuildBootScene() {
    const Tuning& t = Tuning::Get();
    auto* camObj = engine::SceneObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->backgroundColor = t.bands.front().background;

    auto* canvasObj = engine::SceneObject::Create("SplashCanvas");
    canvasObj->AddComponent<engine::Canvas>();
    // At x = 285 and 150 wide, the paw is centred on 360, the middle of the 720-wide labels.
    auto* paw = ui::Panel(canvasObj, "Paw", {285, 380, 150, 150}, {0.86f, 0.62f, 0.38f, 1}, "dog");
    paw->raycastTarget = false;
    ui::Label(canvasObj, "Title", {0, 560, 720, 220}, "SKYPAW\n<size=110>BOUNCE</size>", 80);
    ui::Label(canvasObj, "Loading", {0, 1000, 720, 60}, "LOADING...", 36);
    ui::Panel(canvasObj, "BarTrack", {160, 1080, 400, 28}, {1, 1, 1, 0.35f})->raycastTarget = false;
    // Has the same rectangle as the track and is created after it. It begins empty; a fill of 0.5
    // would cover 200 of the 400 units.
    auto* bar = ui::Panel(canvasObj, "Bar", {160, 1080, 400, 28}, ui::kWhite);
    bar->raycastTarget = false;
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->fillAmount = 0;
    auto* motion = canvasObj->AddComponent<SplashMotion>();
    motion->paw = paw;
    motion->bar = bar;

    engine::SceneObject::Create("Preloader")->AddComponent<game::Preloader>();
}

void RegisterBootScene() { engine::Engine::Get().scenes().Register(kBootScene, BuildBootScene); }

}  // namespace content
