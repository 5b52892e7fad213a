#pragma once
#include "engine/Component.h"

namespace engine {

class Canvas;

// Base of the UI widgets: a rect in canvas reference units (top-left origin, y down), given
// relative to the nearest ancestor widget's rect (or the canvas).
class Widget : public Component {
  public:
    Rect rect{0, 0, 100, 100};
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // Rect in canvas reference units, after parents and scroll views.
    Rect CanvasRect() const;
    Canvas* canvas() const;
    // Whether a point in canvas units is visible here (inside every clipping scroll view).
    bool VisibleAt(Vec2 p) const;
};

}  // namespace engine
