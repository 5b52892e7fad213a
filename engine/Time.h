#pragma once
#include "engine/Engine.h"

namespace engine {

// Game-time facade over the running engine. Inside a physics step deltaTime is the step length.
struct Time {
    static float time() { return static_cast<float>(Engine::Get().time()); }
    static float deltaTime() { return static_cast<float>(Engine::Get().deltaTime()); }
    static float fixedDeltaTime() { return static_cast<float>(Engine::kFixedDeltaTime); }
    static long frameCount() { return static_cast<long>(Engine::Get().frameCount()); }
};

}  // namespace engine
