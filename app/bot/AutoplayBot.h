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

namespace tools {

// Plays the game through synthetic touches only, as a player would: taps the menu's buttons,
// drags the tower to bring a gap under the character, and restarts after a death. It makes a
// mistake now and then (aims at a random slot), so runs end and every part of play is seen.
class AutoplayBot {
  public:
    explicit AutoplayBot(std::uint64_t seed = 7, double mistakeRate = 0.12);
    // How often it takes the respawn-by-video offer on a death, and the free-coins video in the
    // menu.
    static constexpr double kRespawnRate = 0.5;
    static constexpr double kEarnCoinsRate = 0.25;
    // Frames it looks at an interstitial before closing it.
    static constexpr int kAdvertLookFrames = 90;
    // Called before each frame; feeds this frame's input.
    void Tick();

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
    // The local angle (degrees) the bot wants under the character on the given ring.
    float ChooseTarget(engine::SceneObject* ring);

    std::mt19937_64 rng_;
    double mistakeRate_;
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
    long taps_ = 0;
    long drags_ = 0;
};

}  // namespace tools
