#pragma once
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

struct Picture;

enum class Shading { Lit, Unlit, Rainbow };

// A surface look shared by renderers. Game code swaps whole materials; it never edits shared ones.
struct Material {
    std::string name;
    Color color;
    Shading shading = Shading::Lit;
    std::shared_ptr<const Picture> texture;
};
using MaterialPtr = std::shared_ptr<const Material>;

inline MaterialPtr MakeMaterial(std::string name, Color c, Shading s = Shading::Lit) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = c;
    m->shading = s;
    return m;
}

}  // namespace engine
