#pragma once
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "shop/ShopManager.h"

namespace content {

// A shop tab shows whether its strip is the one on view: bright when chosen, muted otherwise.
class SectionTab : public engine::Component {
  public:
    engine::Ref<shop::ShopManager> shop;
    engine::Ref<engine::Button> face;
    shop::ShopManager::Section section = shop::ShopManager::Section::Section1;
    engine::Color chosen, other;
    void Update() override {
        if (face && shop) face->color = shop->curSection == section ? chosen : other;
    }
};

}  // namespace content
