#pragma once
#include <vector>

#include "engine/Math.h"
#include "platform/gles/scene/SceneVertex.h"

namespace engine {
class ParticlePuff;
}

namespace platform {

// Turns a particle puff into billboards. Particles are a pure function of the puff and its
// age, so a burst needs no state between frames.
class PuffEmitter {
  public:
    // False once the burst is over (or before it began).
    static bool Alive(const engine::ParticlePuff& puff, double now);
    static void Emit(const engine::ParticlePuff& puff, double now, engine::Vec3 right,
                     engine::Vec3 up, std::vector<SceneVertex>& out);
};

}  // namespace platform
