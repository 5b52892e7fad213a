#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Triangles in submeshes; submesh i is drawn with material slot i of its renderer.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::vector<std::uint32_t>> submeshes;
};
using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace engine
