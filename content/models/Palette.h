#pragma once
#include <vector>

#include "engine/Material.h"

namespace content {

// The shared materials of the game world, made once per process.
struct Palette {
    struct BandLook {
        engine::MaterialPtr grass, dirt, obstacle;
    };
    std::vector<BandLook> bands;  // one per score band, in band order
    engine::MaterialPtr pole, coin, gem, shield, coinStack, details, rainbow, white;

    static const Palette& Get();
};

}  // namespace content
