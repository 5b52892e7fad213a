#pragma once

namespace engine {

// Back from the background the game stays paused until the player taps (or presses a key), so
// nobody dies before their hand is on the game again. The tap that ends the pause is not the
// game's: its press, moves and release are held back, as is every touch while it waits. Each
// front end says when the app can be tapped (shown, and on the desktop focused).
class TapToResume {
  public:
    // The app went away. True when it was not waiting already: its picture, now with the pause
    // card, is to be drawn once more.
    bool Away() {
        const bool first = !awaiting_;
        awaiting_ = true;
        return first;
    }
    bool awaiting() const { return awaiting_; }

    // A press (down) or a release: true when it belongs to ending the pause, not to the game.
    bool Press(bool down, bool canTap) {
        if (down && awaiting_ && canTap) {
            awaiting_ = false;
            holdingRelease_ = true;
            return true;
        }
        if (!down && holdingRelease_) {
            holdingRelease_ = false;
            return true;
        }
        return awaiting_;
    }
    // A move between a press and its release.
    bool HoldsMove() const { return awaiting_ || holdingRelease_; }
    // A key goes on too; the key itself is not the game's business either way.
    void Key(bool canTap) {
        if (canTap) awaiting_ = false;
    }

  private:
    bool awaiting_ = false;
    bool holdingRelease_ = false;
};

}  // namespace engine
