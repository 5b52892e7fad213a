#pragma once
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"

namespace content {

// Offers the coin video where the menu would: shows `offer` while the game manager shows its
// own free-coins offer (a video is ready and adverts are allowed), so a player short of coins
// has a way on.
class CoinVideoOffer : public engine::Component {
  public:
    engine::Ref<game::GameManager> gm;
    engine::Ref<engine::SceneObject> offer;

    void OnEnable() override { Update(); }
    void Update() override {
        if (!offer) return;
        const bool on =
            gm && gm->InterstitialRewardVideo && gm->InterstitialRewardVideo->activeSelf();
        if (offer->activeSelf() != on) offer->SetActive(on);
    }
};

}  // namespace content
