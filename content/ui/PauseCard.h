#pragma once
#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace content {

// Shows the pause card while the app is away; the front end holds the game until the player
// taps, and the card goes with that tap.
class PauseCard : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> card;
    void OnApplicationPause(bool paused) override {
        if (card) card->SetActive(paused);
    }
};

}  // namespace content
