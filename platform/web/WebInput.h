#pragma once
#include <map>

#include "engine/Math.h"
#include "engine/TapToResume.h"

namespace engine {
class Engine;
}

namespace platform {

// The page's events for the engine: touches with their phases (the mouse is finger 0, touches
// take the lowest free number above it, as on the desktop), the canvas size at the device pixel
// ratio, and pausing: a hidden page or lost focus pauses and saves; the game goes on at the
// next tap or key. The page itself neither scrolls, zooms nor selects text.
class WebInput {
  public:
    explicit WebInput(engine::Engine& engine);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // A run driven by a tool goes on without focus.
    void SetPauseWhenInactive(bool pause) { pauseWhenInactive_ = pause; }
    // Fits the canvas to its box and tells the engine the screen size and pause state.
    void BeginFrame();
    bool paused() const { return resume_.awaiting(); }
    bool TakeRedraw();
    void Redraw() { redraw_ = true; }
    int width() const { return width_; }
    int height() const { return height_; }

    // From the page's callbacks.
    void Touch(int type, int identifier, float x, float y);
    void Mouse(int type, float x, float y, int button);
    void Key();
    void Activity(bool visible, bool focused);
    bool visible() const { return visible_; }
    bool focused() const { return focused_; }

    // Pauses as leaving the page does; the game goes on at the next tap.
    void Pause();

  private:
    bool ResumeTap(bool down);
    void CancelDrag();

    engine::Engine& engine_;
    std::map<int, int> fingers_;  // the browser's touch id -> the engine's finger id
    bool mouseDown_ = false;
    bool visible_ = true;
    bool focused_ = true;
    engine::TapToResume resume_;
    bool pausedSent_ = false;
    bool redraw_ = false;
    bool pauseWhenInactive_ = true;
    int width_ = 0, height_ = 0;
    static constexpr int kInsetFrames = 30;  // how often the safe area is read again
    int framesSinceInsets_ = kInsetFrames;
    bool sideways_ = false;  // a phone held sideways: the game waits under a card
};

}  // namespace platform
