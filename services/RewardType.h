#pragma once
#include <cstdint>
#include <string>

namespace services {

// What a rewarded video pays out; only basicCoins and basicRez carry a reward in this game.
enum class RewardType : std::int32_t {
    none = 0,
    basicCoins = 1,
    basicGem = 2,
    basicBounus = 3,
    basicRez = 4,
    doubleCoins = 5,
    houseUpgrade = 6,
};

// The declared name of a kind; a value outside the list is written as its number.
inline std::string RewardTypeName(RewardType type) {
    switch (type) {
        case RewardType::none:
            return "none";
        case RewardType::basicCoins:
            return "basicCoins";
        case RewardType::basicGem:
            return "basicGem";
        case RewardType::basicBounus:
            return "basicBounus";
        case RewardType::basicRez:
            return "basicRez";
        case RewardType::doubleCoins:
            return "doubleCoins";
        case RewardType::houseUpgrade:
            return "houseUpgrade";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace services
