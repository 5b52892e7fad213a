#pragma once
#include <string>

namespace app {

// What the page shows, as one JSON object, for whoever drives the page from outside (the
// browser tests, a bench): the frame count, the game's state, whether the consent panel is
// open, the tower's turn in degrees, the run's record so far and the error lines.
std::string PageState();

}  // namespace app
