#pragma once
#include "engine/ColorGradient.h"
#include "engine/Material.h"

namespace game {

// One score band: the look of the world and of recycled rings within its bounds.
struct PlatformMod {
    int minScore = 0;
    int maxScore = 0;
    engine::MaterialPtr GrassReplacement;
    engine::MaterialPtr DirtReplacement;
    engine::MaterialPtr ObstacleReplacement;
    engine::Color BackgroundColour;
    engine::ColorGradient TrailColour;
};

}  // namespace game
