/*
 * Turns raw finger events into one list of touches per frame. Events only change fingers_;
 * BeginFrame alone rewrites touches_, so readers see the same touches until its next call.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

Input::Finger* Input::FindFinger(int id) {
    // Lifted fingers are skipped, so an id can go down again before its earlier touch has been
    // reported as ended.
    for (auto& f : fingers_)
        if (f.id == id && !f.up) return &f;
    return nullptr;
}

void Input::FingerDown(int fingerId, Vec2 position) {
    if (FindFinger(fingerId)) return;
    fingers_.push_back({fingerId, position, position});
}

void Input::FingerMove(int fingerId, Vec2 position) {
    if (auto* f = FindFinger(fingerId)) f->position = position;
}

void Input::FingerUp(int fingerId, Vec2 position, bool canceled) {
    if (auto* f = FindFinger(fingerId)) {
        f->position = position;
        f->up = true;
        f->canceled = canceled;
    }
}

void Input::BeginFrame() {
    touches_.clear();
    std::vector<Finger> kept;
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.position - f.reported;
        if (f.isNew) {
            // A finger that went down and up within one frame still shows its Began first.
            t.phase = TouchPhase::Began;
            // Kept even if already up: the next frame then reports Ended or Canceled.
            f.isNew = false;
            f.reported = f.position;
            touches_.push_back(t);
            kept.push_back(f);
            continue;
        }
        // Lifting wins over moving; the last movement still shows in deltaPosition.
        if (f.up)
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (f.position == f.reported)
            t.phase = TouchPhase::Stationary;
        else
            t.phase = TouchPhase::Moved;
        f.reported = f.position;
        touches_.push_back(t);
        if (!f.up) kept.push_back(f);
    }
    fingers_ = std::move(kept);
}

}  // namespace engine
