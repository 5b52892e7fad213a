/*
 * Writes a finished run's record as one JSON object, with the power-ups and the income by source
 * as nested objects. The keys keep the order in which they are set here.
 */
#include "app/stats/RunRecord.h"

#include <cmath>

namespace tools {

namespace {
// Rounds to the nearest thousandth of a second, so 12.34567 becomes 12.346.
double Millis(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }
}  // namespace

nlohmann::ordered_json RunRecord::ToJson() const {
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["run"] = run;
    j["start_seconds"] = Millis(startSeconds);
    j["end_seconds"] = Millis(endSeconds);
    j["died"] = died;
    j["continued"] = continued;
    j["score"] = score;
    j["layout"] = layout;
    // A score outside all bands is written as -1, as BandOf returns it.
    j["band"] = band;
    j["coins_earned"] = coinsEarned;
    j["powerups"] = {
        {"double_coins", doubleCoins}, {"shield", shields}, {"coin_platforms", coinPlatforms}};
    j["smashes"] = smashes;
    j["respawn_offered"] = respawnOffered;
    j["respawn_taken"] = respawnTaken;
    j["interstitials"] = interstitials;
    j["rewarded"] = rewarded;
    j["unlocks"] = unlocks;
    j["unlocked"] = unlocked;
    j["bought"] = bought;
    j["rings"] = rings;
    // The position in this list is the band's index, so bands with no rings must stay in as 0.
    j["band_rings"] = bandRings;
    j["coins"] = coins;
    j["income"] = {{"score", income.score},
                   {"respawn_score", income.respawnScore},
                   {"pickups", income.pickups},
                   {"double_coins", income.doubleCoins},
                   {"video", income.video}};
    j["spent"] = spent;
    return j;
}

}  // namespace tools
