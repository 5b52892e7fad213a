#pragma once
#include "engine/Picture.h"

namespace tools {

// The game's icon, drawn from its own models and colours as the menu shows them: the tower's pole
// and rings of the first score band, with a deadly segment, and the dog on top, on the menu's
// sky. A small software renderer does it, so the build needs no GPU and no window.
class IconArt {
  public:
    enum class Shape {
        Rounded,   // a rounded square on a transparent ground (launchers, tabs)
        FullBleed  // the sky to every edge, the art inside the middle 70% (maskable, iOS)
    };
    static engine::Picture Draw(int side, Shape shape);
};

}  // namespace tools
