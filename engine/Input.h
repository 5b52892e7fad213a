#pragma once
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are in pixels with the origin at the top left.
struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Touches and the mouse as seen by the game this frame. Front ends and the bot feed raw finger
// events at any time; BeginFrame turns them into this frame's phases.
class Input {
  public:
    // Raw events.
    void FingerDown(int fingerId, Vec2 position);
    void FingerMove(int fingerId, Vec2 position);
    void FingerUp(int fingerId, Vec2 position, bool canceled = false);
    // Where the mouse is; its button comes as finger 0.
    void SetMousePosition(Vec2 position) { mousePosition_ = position; }
    void SetMousePresent(bool present) { mousePresent_ = present; }
    void SetScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }

    void BeginFrame();

    // What the game reads.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool mousePresent() const { return mousePresent_; }
    Vec2 mousePosition() const { return mousePosition_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

  private:
    struct Finger {
        int id;
        Vec2 position;
        Vec2 reported;  // position at the last frame
        bool isNew = true;
        bool up = false;
        bool canceled = false;
    };
    Finger* FindFinger(int id);

    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool mousePresent_ = false;
    Vec2 mousePosition_;
    int screenWidth_ = 720;
    int screenHeight_ = 1280;
};

}  // namespace engine
