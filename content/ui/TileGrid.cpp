/*
 * Each frame turns the tiles' positions into widget rects and fits the scroll content to the
 * lowest tile.
 */
#include "content/ui/TileGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Widget.h"

namespace content {

void TileGrid::Update() {
    float bottom = 0;
    const float left = gap;
    for (auto* child : transform()->children()) {
        auto* w = child->gameObject()->GetComponent<engine::Widget>();
        if (!w) continue;
        engine::Vec3 p = child->localPosition();
        // Counts rows down from y 84 in steps of 6: y 72 gives row 2, which starts at 20 + 2 * 280
        // = 580 with the default sizes.
        const float row = std::max(0.0f, std::round((84.0f - p.y) / 6.0f));
        const float column = p.x > 0 ? 1.0f : 0.0f;
        w->rect = {left + column * (tileSize + gap), top + row * (tileSize + gap), tileSize,
                   tileSize};
        bottom = std::max(bottom, w->rect.y + w->rect.height + gap);
    }
    if (auto* scroll = gameObject()->GetComponentInParent<engine::ScrollView>())
        scroll->contentSize = {scroll->rect.width, std::max(bottom, scroll->rect.height)};
}

}  // namespace content
