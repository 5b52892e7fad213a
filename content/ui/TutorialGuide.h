#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "shop/ShopManager.h"

namespace content {

// Keeps the first-death tutorial honest: the drag hint shows only while dragging and playing
// are open to the player, and the buy pointer only while the player can act on what it shows.
class TutorialGuide : public engine::Component {
  public:
    engine::Ref<game::GameManager> gm;
    engine::Ref<shop::ShopManager> shop;
    std::vector<engine::Ref<engine::SceneObject>> dragHint;  // the hint's parts, not its group
    engine::Ref<engine::Image> buyHand;

    void Update() override {
        if (!gm) return;
        bool canPlay = gm->currentState == game::GameState::Menu && gm->PlayGameBttn &&
                       gm->PlayGameBttn->interactable;
        for (auto& part : dragHint)
            if (part && part->activeSelf() != canPlay) part->SetActive(canPlay);
        if (buyHand) buyHand->color.a = BuyActionable() ? 1.0f : 0.0f;
    }

  private:
    bool BuyActionable() const {
        if (!shop) return true;
        if (shop->NotEnoughCoinsPopup && shop->NotEnoughCoinsPopup->activeSelf()) return false;
        bool buying = shop->BuyBttnGO && shop->BuyBttnGO->activeSelf();
        return !(buying && shop->thisBuyable && gm->Coins < shop->thisBuyable->cost);
    }
};

}  // namespace content
