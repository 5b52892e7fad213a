/*
 * Holds the current state, the last trigger and a tally per trigger, which readers poll through
 * the accessors.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Named animation states and triggers; backends animate from the state and its start time.
class Animator : public Component {
  public:
    std::vector<std::string> states;
    // Left empty, this lets SetTrigger accept any name.
    std::vector<std::string> triggers;

    void SetTrigger(const std::string& trigger);
    void Play(const std::string& state);

    const std::string& currentState() const { return current_; }
    double stateStartTime() const { return stateStart_; }
    const std::string& lastTrigger() const { return lastTrigger_; }
    double lastTriggerTime() const { return lastTriggerTime_; }
    int triggerCount(const std::string& trigger) const;

  private:
    std::string current_;
    // Stays at -1 until the first Play, so it can't be mistaken for a start at time 0.
    double stateStart_ = -1;
    std::string lastTrigger_;
    double lastTriggerTime_ = -1;
    // One pair per trigger name, added when it first fires.
    std::vector<std::pair<std::string, int>> counts_;
};

}  // namespace engine
