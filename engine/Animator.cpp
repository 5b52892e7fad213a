/*
 * Records the requested state and triggers with the engine time of each request; nothing here
 * moves or draws.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace engine {

void Animator::SetTrigger(const std::string& trigger) {
    // An empty trigger list turns the name check off. Otherwise an unknown name is logged and
    // changes neither the last trigger nor the counts.
    if (!triggers.empty() &&
        std::find(triggers.begin(), triggers.end(), trigger) == triggers.end()) {
        EngineLog::LogWarning("Animator on '" + name() + "' has no trigger '" + trigger + "'");
        return;
    }
    lastTrigger_ = trigger;
    lastTriggerTime_ = Engine::Get().time();
    for (auto& c : counts_)
        if (c.first == trigger) {
            ++c.second;
            return;
        }
    counts_.push_back({trigger, 1});
}

void Animator::Play(const std::string& state) {
    // Playing the current state again restarts its clock.
    current_ = state;
    stateStart_ = Engine::Get().time();
}

int Animator::triggerCount(const std::string& trigger) const {
    for (auto& c : counts_)
        if (c.first == trigger) return c.second;
    return 0;
}

}  // namespace engine
