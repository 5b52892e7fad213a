/*
 * Maps shape names, several of them synonyms, to the forms the shader draws; matching is exact and
 * case-sensitive, so "Circle" gives None.
 */
#include "platform/gles/ui/ShapeLibrary.h"

namespace platform {

ShapeLibrary::Vector ShapeLibrary::VectorShape(const std::string& name) {
    if (name == "rect" || name == "square" || name == "box") return Vector::Rect;
    if (name == "circle" || name == "dot" || name == "ellipse") return Vector::Circle;
    if (name == "pill" || name == "capsule") return Vector::Pill;
    if (name == "rounded" || name == "panel" || name == "button") return Vector::Rounded;
    return Vector::None;
}

}  // namespace platform
