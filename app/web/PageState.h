#pragma once
#include <cstddef>
#include <string>

namespace tools {
class PlayObserver;
}

namespace app {

// The observer whose tally the state reports (null: none).
void SetPageObserver(const tools::PlayObserver* observer);

// What the page shows, as one JSON object, for whoever drives the page from outside (the
// browser tests, a bench): the frame count, the game's state, whether the consent panel is
// open, the tower's turn in degrees, the run's record so far, the error lines, and where each
// button that can be pressed sits (name to [x, y] in CSS pixels), and the states the game has been
// in, in order.
std::string PageState();

// Called before each frame: keeps the game's states in the order they came, the last
// kStatesKept of them, so a tool polling now and then still sees a state that lasted a frame.
void NotePageState();
constexpr std::size_t kStatesKept = 32;

}  // namespace app
