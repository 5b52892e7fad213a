#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/ColorGradient.h"
#include "engine/Math.h"

namespace content {

// The designer's data of the gameplay scene, read from assets/tuning.json and assets/rings.json.
struct Tuning {
    struct Band {
        int minScore = 0, maxScore = 0;
        engine::Color grass, dirt, obstacle, background;
        engine::ColorGradient trail;
    };

    float gravity = -20;
    float impulseForce = 7.5f;
    float characterRadius = 0.3f;
    float startHeight = 0.45f;
    float characterRingRadius = 1.75f;
    float coinPlatformDuration = 6;
    engine::Vec3 gameplayOffset, menuOffset;
    float cameraPitch = 22, fieldOfView = 60, smoothness = 0.125f;
    float advertTimer = 90;
    int coinPercentage = 50, coinPlatformPowerupPercentage = 3, doubleCoinsPowerupPercentage = 3,
        shieldPowerupPercentage = 3;
    int rewardVideoCoins = 50;

    float innerRadius = 0.8f, outerRadius = 2.7f, halfHeight = 0.15f, poleRadius = 0.8f;
    std::vector<std::string> easy, regular, hard;
    // Scores from which the regular and the hard pool are used ("pools" in rings.json).
    int regularFromScore = 30, hardFromScore = 60;
    std::string coinLayout;
    std::vector<int> coinSlots;
    std::map<std::string, int> pickupSlots;
    std::vector<Band> bands;

    // Loaded once per process; throws std::runtime_error on a missing or malformed file.
    static const Tuning& Get();
    static Tuning Parse(const std::string& tuningJson, const std::string& ringsJson);
};

}  // namespace content
