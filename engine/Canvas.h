#pragma once
#include "engine/Component.h"

namespace engine {

// Root of a UI tree. Screen-space canvases lay out in a 720×1280 reference frame that front
// ends scale to the window with the aspect kept; a world-space canvas places its widgets at their
// objects' world positions (rect sizes then count in hundredths of a world unit).
class Canvas : public Component {
  public:
    static constexpr float kReferenceWidth = 720.0f;
    static constexpr float kReferenceHeight = 1280.0f;
    bool worldSpace = false;
    int sortingOrder = 0;
};

}  // namespace engine
