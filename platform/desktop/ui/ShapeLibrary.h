#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The procedural sprite shapes. The plain ones (rect, rounded, circle, pill) are drawn exactly
// by the UI shader at any size; the pictograms are rasterised once into grey-and-alpha masks that
// the sprite's tint colours.
class ShapeLibrary {
  public:
    static constexpr int kCell = 160;  // mask side in pixels

    enum class Vector { None, Rect, Rounded, Circle, Pill };
    // How the shader draws a shape name; None for pictograms (and unknown names).
    static Vector VectorShape(const std::string& name);
    // Every pictogram the library draws.
    static const std::vector<std::string>& Pictograms();
    // RGBA kCell×kCell mask of a pictogram; empty for names the library does not know.
    static std::vector<std::uint8_t> Rasterise(const std::string& name);
};

}  // namespace platform
