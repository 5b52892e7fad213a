#pragma once
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"

namespace engine {

// The running engine's preference store.
inline PreferenceStore& Prefs() { return Engine::Get().prefs(); }

}  // namespace engine
