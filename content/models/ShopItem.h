#pragma once
#include "engine/Mesh.h"
#include "engine/Template.h"

namespace content {

// A shop strip's model: the base (its renderer on the root, recoloured by ownership), the animal
// in the item's skin, a name label above and a box to tap.
engine::Template MakeShopItem(const char* animal, engine::MeshPtr mesh);

}  // namespace content
