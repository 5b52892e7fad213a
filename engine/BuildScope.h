#pragma once
#include "engine/Engine.h"

namespace engine {

// Holds back the wake-up of components made while it lives, so an object tree wakes only once
// it is whole, even when building it throws.
class BuildScope {
  public:
    BuildScope() : engine_(Engine::Get()) { engine_.BeginBuild(); }
    ~BuildScope() { engine_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    Engine& engine_;
};

}  // namespace engine
