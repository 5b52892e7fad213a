#pragma once
#include "engine/Component.h"

namespace content {

// Lays out the more-games tiles: the panel's manager places them at positions of its own two-
// column grid (x = -3.1 or 3.1, rows 6 apart from 84 down); this turns those into widget rects
// and sizes the scroll view's content to the rows.
class TileGrid : public engine::Component {
  public:
    float tileSize = 250;
    float gap = 30;
    float top = 20;

    void Update() override;
};

}  // namespace content
