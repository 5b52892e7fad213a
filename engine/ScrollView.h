#pragma once
#include "engine/Widget.h"

namespace engine {

// A clipping viewport whose child widgets are laid out relative to its content and scrolled.
class ScrollView : public Widget {
  public:
    Vec2 scrollOffset;
    Vec2 contentSize{100, 100};
    bool horizontal = false;
    bool vertical = true;

    // Scrolls by a drag in canvas units, kept inside the content.
    void ScrollBy(Vec2 delta);
};

}  // namespace engine
