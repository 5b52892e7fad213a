/*
 * Moves the scroll offset against the drag on each enabled axis; content no larger than the rect
 * stays at 0.
 */
#include "engine/ScrollView.h"

#include <algorithm>

namespace engine {

void ScrollView::ScrollBy(Vec2 d) {
    if (horizontal)
        scrollOffset.x =
            std::clamp(scrollOffset.x - d.x, 0.0f, std::max(0.0f, contentSize.x - rect.width));
    if (vertical)
        scrollOffset.y =
            std::clamp(scrollOffset.y - d.y, 0.0f, std::max(0.0f, contentSize.y - rect.height));
}

}  // namespace engine
