#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"

namespace content {

// A coin platform's segments turn golden while the layout shows, whatever band colours the
// ring was given when it recycled: the player sees at once that this ring pays.
class GoldenWhileShown : public engine::Component {
  public:
    std::vector<engine::Ref<engine::MeshRenderer>> segments;
    engine::MaterialPtr gold;
    void Update() override {
        for (auto& r : segments)
            if (r && !r->materials.empty() && r->materials[0] != gold) r->materials[0] = gold;
    }
};

}  // namespace content
