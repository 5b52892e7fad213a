#pragma once

namespace game {

// The names of a ring's pieces. The ring template gives its objects these names, the character's
// contact and pick-up code tells the pieces apart by them, the bot reads the tower by them and
// the designer's pick-up slots in rings.json are keyed by the pick-up names.
namespace pieces {
// The volume under a gap: a point for falling through it.
inline constexpr char kGoalTrigger[] = "GoalTrigger";
// The segments: one to bounce on, one that ends the run.
inline constexpr char kBasePlatform[] = "BasePlatform";
inline constexpr char kKillPlatform[] = "KillPlatform";
// The pick-ups.
inline constexpr char kCoin[] = "Coin";
inline constexpr char kDoubleCoins[] = "Powerup_2x";
inline constexpr char kShield[] = "Powerup_Shield";
inline constexpr char kCoinPlatforms[] = "Powerup_CoinPlatforms";
}  // namespace pieces

}  // namespace game
