#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "shop/Buyable.h"

namespace engine {
class SkinnedMeshRenderer;
class Text;
}  // namespace engine

namespace shop {

// One model of a shop strip: the item it shows, its name label, and a tap that buys or uses.
class ShopCharacterAssignment : public engine::Component {
  public:
    BuyablePtr thisBuyable;
    engine::Ref<engine::SkinnedMeshRenderer> thisCharacterMesh;
    engine::Ref<engine::Text> nameText;

    void Update() override;
    // Whether a screen point lies on this model (a ray from the main camera meets its collider).
    bool Under(engine::Vec2 screen) const;

  private:
    bool pressed_ = false;
};

}  // namespace shop
