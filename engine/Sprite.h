#pragma once
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

struct Picture;

// A 2D picture for images; procedural sprites carry a shape name a backend knows how to draw.
struct Sprite {
    std::string name;
    std::string shape;  // "rounded", "circle", "hand", "coin" … when no picture is given
    Color tint{1, 1, 1, 1};
    std::shared_ptr<const Picture> picture;
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
