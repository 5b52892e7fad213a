#pragma once
#include <memory>
#include <string>

#include "engine/Material.h"
#include "engine/Sprite.h"

namespace shop {

// One catalogue item: a skin and how it is unlocked. Items are shared data that live as long
// as the app, so their isUnlocked flag spans scene reloads.
struct Buyable {
    std::string name;  // the item's display name
    engine::MaterialPtr thisMaterial;
    engine::SpritePtr Portrait;
    bool ScoreBasedUnlock = false;
    bool TimesPlayedBasedUnlock = false;
    bool PowerupsUsedBasedUnlock = false;
    bool PlatformSmashingBasedUnlock = false;
    bool FinalWorldBasedUnlock = false;
    bool isUnlocked = false;
    int scoreToUnlock = 0;
    int TimesPlayedToUnlock = 0;
    int SmashCountToUnlock = 0;
    int PowerupUsesToUnlock = 0;
    int FinalWorldReachesToUnlock = 0;
    int cost = 0;
};
using BuyablePtr = std::shared_ptr<Buyable>;

}  // namespace shop
