#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tools {

// One run of play, from the moment the character starts falling (or comes back by a respawn) to
// its death or the end of play. The "so far" figures count from the start of the process.
struct RunRecord {
    std::uint64_t seed = 0;
    long run = 0;                             // 1 for the process's first run
    double startSeconds = 0, endSeconds = 0;  // game time
    bool died = false;                        // false: play ended during the run
    bool continued = false;                   // the run went on from a respawn
    long score = 0;                           // the score shown at its end
    std::string layout;                       // the ring layout that killed ("" if none)
    int band = -1;                            // the score band of the death (-1 if none)
    long coinsEarned = 0;                     // balance at the end minus balance at the start
    long doubleCoins = 0, shields = 0, coinPlatforms = 0;  // power-ups taken
    long smashes = 0;
    bool respawnOffered = false, respawnTaken = false;
    long interstitials = 0, rewarded = 0;  // so far
    long unlocks = 0;                      // so far
    std::vector<std::string> unlocked;     // names of the items unlocked so far, in order
    std::vector<std::string> bought;       // names of the items bought so far, in order
    std::map<std::string, long> rings;     // rings reached in the run, by layout
    std::vector<long> bandRings;           // rings reached in the run, by score band
    long coins = 0;                        // balance at the end
    // Coins credited so far, by where they came from: a death's score payout (the part of a
    // respawned run's score paid at its first death is paid again as respawnScore), coins
    // picked up (doubleCoins: what double coins credited beyond one a coin), the free-coins
    // video; and coins spent so far.
    struct Income {
        long score = 0, respawnScore = 0, pickups = 0, doubleCoins = 0, video = 0;
    } income;
    long spent = 0;

    nlohmann::ordered_json ToJson() const;
};

}  // namespace tools
