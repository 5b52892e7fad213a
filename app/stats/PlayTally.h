#pragma once

namespace tools {

// Figures of a whole process run (across scene reloads), printed by the headless runner.
struct PlayTally {
    long plays = 0;  // deaths
    long respawns = 0;
    long bestScore = 0;
    long totalScore = 0;
    long coins = 0;  // coin balance, as last seen
    long smashed = 0;
    long powerups = 0;
    long unlocks = 0;
    long interstitials = 0;  // shown
    long rewarded = 0;       // incentivized videos watched to the end
    long analytics = 0;      // events and page views sent
    long reminders = 0;      // return reminders scheduled now
};

}  // namespace tools
