#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace engine {

// Draws a mesh with one material per slot.
class MeshRenderer : public Component {
  public:
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    bool skinned = false;  // a character model that bends with its animator

    MaterialPtr material() const { return materials.empty() ? nullptr : materials[0]; }
    void SetMaterial(MaterialPtr m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials[0] = std::move(m);
    }
};

// The animal models: the same renderer, marked as bending with its animator.
class SkinnedMeshRenderer : public MeshRenderer {
  public:
    SkinnedMeshRenderer() { skinned = true; }
};

}  // namespace engine
