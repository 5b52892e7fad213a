#include "content/Scenes.h"

#include "content/DemoScene.h"

namespace content {

void RegisterScenes() { RegisterDemoScene(); }

std::string FirstScene() { return "Demo"; }

}  // namespace content
