#pragma once
#include <string>

namespace platform {

// The sprite shapes the UI shader draws exactly at any size. Any other shape name is a
// pictogram: a picture the game gives through the UI system.
class ShapeLibrary {
  public:
    enum class Vector { None, Rect, Rounded, Circle, Pill };
    // How the shader draws a shape name; None for every other name.
    static Vector VectorShape(const std::string& name);
};

}  // namespace platform
