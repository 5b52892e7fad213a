/*
 * Notes the engine time at Start and destroys its own object once lifetime has passed.
 */
#include "engine/ParticlePuff.h"

#include "engine/Engine.h"

namespace engine {

void ParticlePuff::Start() { start_ = Engine::Get().time(); }

void ParticlePuff::Update() {
    if (Engine::Get().time() - start_ >= lifetime) SceneObject::Destroy(gameObject());
}

}  // namespace engine
