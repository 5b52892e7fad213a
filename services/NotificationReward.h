#pragma once
#include "engine/Sprite.h"

namespace services {

// A reward a reminder could carry; designer data, granted by nothing in this game.
struct NotificationReward {
    enum class RewardType { Currency = 0 };
    RewardType Type = RewardType::Currency;
    int Amount = 0;
    engine::SpritePtr currencySprite;
};

}  // namespace services
