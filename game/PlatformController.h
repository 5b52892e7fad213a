#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/PlatformMod.h"

namespace engine {
class SceneObject;
class MeshRenderer;
}  // namespace engine

namespace game {

class HelixController;

// One ring of the tower: its layouts, pick-ups and recycling below the character.
class PlatformController : public engine::Component {
  public:
    // One and a half ring spacings below the ring's own height.
    static constexpr float kRecycleDistance = 4.5f;
    // Six rings at a spacing of 3. With rings from 0 down to -15, the top one lands at -18, one
    // spacing under the lowest, so changing the ring count or spacing means changing this too.
    static constexpr float kRecycleDrop = 18.0f;

    engine::Ref<engine::SceneObject> Player;
    engine::Ref<HelixController> Helix;
    engine::Ref<engine::SceneObject> Coin;
    int coinPercentage = 50;
    engine::Ref<engine::SceneObject> coinPlatformPowerup;
    int coinPlatformPowerupPercentage = 2;
    engine::Ref<engine::SceneObject> doubleCoinsPowerup;
    int doubleCoinsPowerupPercentage = 3;
    engine::Ref<engine::SceneObject> shieldPowerup;
    int shieldPowerupPercentage = 3;
    std::vector<engine::Ref<engine::SceneObject>> EasyPlatforms, RegularPlatforms, HardPlatforms;
    // The scores from which recycled rings take the regular and then the hard pool.
    int RegularFromScore = 30, HardFromScore = 60;
    engine::Ref<engine::SceneObject> CoinPlatform;
    // Searched by score in list order, but the fourth entry is also read by its index, so order
    // matters.
    std::vector<PlatformMod> Mods;
    std::vector<engine::Ref<engine::MeshRenderer>> BasePlatforms, KillPlatforms;
    std::vector<engine::Ref<engine::SceneObject>> CoinPlatformCoins;

    void FixedUpdate() override;
    void RepositionPlatform();
    void SwapToRegularPlatform();
    void SwapToCoinPlatform();
    void DisableAllColliders();

  private:
    std::vector<engine::Ref<engine::SceneObject>>& PoolFor(int score);
};

}  // namespace game
