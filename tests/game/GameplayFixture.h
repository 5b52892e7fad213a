#pragma once
#include <deque>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/AdvertTimeManager.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "player/CharacterMovement.h"
#include "services/HeyZapManager.h"
#include "services/VideoRewardHelper.h"
#include "shop/BuyableData.h"
#include "support/EngineFixture.h"

namespace game_test {

// A small "Gameplay" scene: the manager wired to its UI, the timer record, a bare character, the
// tower input, the camera and the rewarded-video helper.
class GameplayFixture : public testing_support::EngineFixture {
  protected:
    void SetUp() override;

    // Registers the scene (again after RestartEngine) and loads it; returns once the manager has
    // had its first run and first frame.
    void LoadGameplay();
    // The region has answered "outside the area", so adverts may be shown.
    void OpenGate();
    void Die(int score);

    game::GameManager& GM() { return *game::GameManager::instance; }
    game::AdvertTimeManager& Timer() { return *game::AdvertTimeManager::instance; }
    player::CharacterMovement& Player() { return *GM().player; }
    // The mediation adapter, where tests stand in for the SDK.
    services::HeyZapManager& Adapter();
    // Analytics hits sent so far, the newest last.
    std::vector<testing_support::AnalyticsHit> Hits() const { return AnalyticsHits(); }
    bool Shown(const engine::Ref<engine::SceneObject>& o) const { return o && o->activeSelf(); }
    static bool Clickable(const engine::Ref<engine::SceneObject>& o) {
        return o && o->GetComponent<engine::Button>()->interactable;
    }

    // Scene settings, read by every load.
    float firstCountdown = 30;
    bool withPlayer = true;
    std::vector<shop::BuyableData> buyables;

    engine::Ref<game::CameraMovement> camera;
};

}  // namespace game_test
