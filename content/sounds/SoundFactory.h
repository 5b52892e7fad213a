#pragma once
#include <string>

#include "engine/AudioClip.h"

namespace content {

// Procedurally generated sounds, made once per process.
struct SoundFactory {
    // Known names: "jump1", "jump2", "jump3", "die1", "die2", "coin", "respawn", "double",
    // "shield", "coinplatforms", "unlock", "music". Throws std::out_of_range for others.
    static engine::AudioClipPtr Get(const std::string& name);
};

}  // namespace content
