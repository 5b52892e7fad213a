#pragma once

namespace tools {

// Plays the game through synthetic touches and button presses, as a player would.
class AutoplayBot {
public:
    // Called before each frame; feeds this frame's input.
    void Tick();
};

}  // namespace tools
