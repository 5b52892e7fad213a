#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "app/bot/SceneLookup.h"
#include "engine/Math.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine
namespace game {
class GameManager;
}  // namespace game

namespace tools {

// A player's skill and habits. The defaults are the bot's own: a fixed skill, no delay.
struct PlayerSettings {
    // Skill: the chance an aim goes to a random slot instead of a gap, from the first run
    // (firstMistakeRate; below 0: the same) falling evenly to mistakeRate over the player's
    // first learningRuns runs; and the frames it waits before turning toward a new ring.
    double mistakeRate = 0.12;
    double firstMistakeRate = -1;
    int learningRuns = 0;
    int reactionFrames = 0;
    // Habits: how often it takes the respawn-by-video offer on a death, the free-coins video
    // in the menu, and a look in the shop once it holds shopAtCoins; its consent answer.
    double respawnRate = 0.5;
    double earnCoinsRate = 0.25;
    double shopRate = 0.3;
    int shopAtCoins = 100;
    double consentYesRate = 0.5;
    // Sessions: after a frustrating death (a score below frustrationShare of its high score) it
    // quits the game with this chance.
    double quitAfterFrustration = 0;
    double frustrationShare = 0.5;

    // A JSON object of any of these (snake_case names); throws std::runtime_error naming
    // a key that is unknown or out of range.
    static PlayerSettings Parse(const std::string& json);
    // The mistake rate after `runs` finished runs.
    double MistakeRateAfter(long runs) const;
};

// Plays the game through synthetic touches only, as a player would: taps the menu's buttons,
// drags the tower to bring a gap under the character, and restarts after a death. It makes a
// mistake now and then (aims at a random slot), so runs end and every part of play is seen.
class AutoplayBot {
  public:
    using Settings = PlayerSettings;

    explicit AutoplayBot(std::uint64_t seed = 7, Settings settings = {});
    // Frames it looks at an interstitial before closing it.
    static constexpr int kAdvertLookFrames = 90;
    // Called before each frame; feeds this frame's input.
    void Tick();

    // It has had enough and quits the game.
    bool wantsToQuit() const { return quit_; }
    long taps() const { return taps_; }
    long drags() const { return drags_; }

  private:
    bool TapObject(const std::string& name);
    // A test advert on the screen: waits it out and closes it once nothing more is to be had.
    bool HandleAdvert();
    bool TapButton(engine::Button* button);
    // Answers the consent panel when it is open; true when it took this tick.
    bool AnswerConsent();
    void Tap(engine::Vec2 screen);
    void PlayRun();
    void ReleaseDrag();
    void Shop();
    // What a player does on each screen: the run, the menu and the death card.
    void Play();
    void Menu(const game::GameManager& gm);
    void Death(const game::GameManager& gm);
    // The local angle (degrees) the bot wants under the character on the given ring.
    float ChooseTarget(engine::SceneObject* ring);

    std::mt19937_64 rng_;
    Settings settings_;
    int reactionWait_ = 0;
    SceneLookup lookup_;
    int cooldown_ = 0;
    bool tapPending_ = false;
    engine::Vec2 tapAt_;
    bool dragging_ = false;
    engine::Vec2 finger_;
    engine::SceneObject* targetRing_ = nullptr;
    float targetAngle_ = 0;
    float lastVy_ = 0;
    int shopStep_ = 0;
    bool menuDecided_ = false;
    bool deathDecided_ = false;
    bool takeRespawn_ = false;
    int advertFrames_ = 0;
    int shopItem_ = 0;
    std::optional<bool> consentYes_;
    bool quit_ = false;
    long taps_ = 0;
    long drags_ = 0;
};

}  // namespace tools
