#pragma once
#include <SDL.h>

#include <map>
#include <string>

#include "engine/TapToResume.h"

namespace engine {
class Engine;
class Input;
}  // namespace engine

namespace platform {

// The SDL window with its GL ES 3.0 context, and the events that come to it: the mouse as the
// first finger, touches as further fingers, focus and minimising as pause, closing as quit.
class DesktopWindow {
  public:
    struct Options {
        int width = 450;
        int height = 800;
        std::string title = "Skypaw Bounce";
        int multisamples = 4;  // on hardware renderers only; 0 turns it off
    };

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool Open(const Options& options, std::string& error);
    // Takes every pending event; input goes to the engine, and pause follows focus.
    void PollEvents(engine::Engine& engine);
    // Sleeps until an event comes or the timeout passes (used while paused).
    void WaitEvent(int timeoutMs);
    void Swap();

    bool closeRequested() const { return closeRequested_; }
    // True once after the window was uncovered or resized while it shows: its picture must be
    // drawn again.
    bool TakeRedraw() {
        bool r = redraw_ && !minimized_;
        redraw_ = false;
        return r;
    }
    // Back from the background the game stays paused until the player taps (or presses a key),
    // so nobody dies before their hand is on the game again.
    bool paused() const {
        return pauseWhenInactive_ && (minimized_ || !focused_ || resume_.awaiting());
    }
    // Off for runs a tool drives to a fixed end: they carry on in the background.
    void SetPauseWhenInactive(bool on) { pauseWhenInactive_ = on; }
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    SDL_Window* window() const { return window_; }

  private:
    bool CreateWindow(const Options& o, int samples, std::string& error);
    void HandleEvent(const SDL_Event& ev, engine::Engine& engine);
    void HandleWindowEvent(Uint8 event, engine::Input& in);
    void HandleFinger(const SDL_Event& ev, engine::Input& in);
    bool CanTap() const { return focused_ && !minimized_; }
    void RefreshSize();
    float ScaleX() const;
    float ScaleY() const;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoOpen_ = false;
    bool closeRequested_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    bool pauseWhenInactive_ = true;
    bool mouseDown_ = false;
    bool pausedSent_ = false;
    engine::TapToResume resume_;
    bool redraw_ = false;
    int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace platform
