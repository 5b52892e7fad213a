#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Pins the screen-space UI beneath it to the window's edges. A canvas lays out in the 720x1280
// reference box, which the window holds whole and centred; a window of another shape leaves a
// margin beyond two of the box's sides. The widgets under an anchor (down to the first widget,
// whose rect holds the anchor's shift already) move by that margin towards the edge they pin
// to: -1 the left or top edge, 1 the right or bottom one, 0 stays with the box. A stretched
// axis widens them over both margins (a shade, a strip across the whole window).
class UiAnchor : public Component {
  public:
    Vec2 pin{0, 0};
    bool stretchX = false;
    bool stretchY = false;

    // `margin`: the canvas units the window shows beyond each side of the box, per axis; the
    // insets: what of the window's edges the device's shape covers (a notch, a home bar), in
    // canvas units. What pins to an edge keeps clear of its inset; a stretched axis still
    // reaches the window's edges.
    Rect Apply(Rect r, Vec2 margin, float left = 0, float top = 0, float right = 0,
               float bottom = 0) const {
        if (stretchX) {
            r.x -= margin.x;
            r.width += 2 * margin.x;
        } else {
            r.x += pin.x * margin.x + (pin.x < 0 ? left : pin.x > 0 ? -right : 0);
        }
        if (stretchY) {
            r.y -= margin.y;
            r.height += 2 * margin.y;
        } else {
            r.y += pin.y * margin.y + (pin.y < 0 ? top : pin.y > 0 ? -bottom : 0);
        }
        return r;
    }
};

}  // namespace engine
