#pragma once
#include <string>

namespace app {

// What the page shows, as one JSON object, for whoever drives the page from outside (the
// browser tests, a bench): the frame count, the game's state, whether the consent panel is
// open, the tower's turn in degrees, the run's record so far, the error lines, and where each
// button that can be pressed sits (name to [x, y] in CSS pixels).
std::string PageState();

}  // namespace app
