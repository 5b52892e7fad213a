#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

// The interstitial countdown, kept across scene loads so the pacing spans restarts. Read and
// written by the game manager.
class AdvertTimeManager : public engine::Component {
  public:
    bool useTimer = true;
    float AdvertTimer = 60.0f;  // seconds before an interstitial is prepared; set in the scene
    bool processingAd = false;
    bool showingAd = false;
    static engine::Ref<AdvertTimeManager> instance;

    void Awake() override;
};

}  // namespace game
