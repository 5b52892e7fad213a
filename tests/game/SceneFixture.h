#pragma once
#include <string>

#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "game/PlatformController.h"
#include "player/CharacterMovement.h"
#include "support/EngineFixture.h"

namespace game_test {

// The real "Gameplay" scene built by content/, loaded and run until its tower stands.
class SceneFixture : public testing_support::EngineFixture {
  protected:
    void SetUp() override;
    void LoadScene();

    game::GameManager& GM() { return *game::GameManager::instance; }
    player::CharacterMovement& Player() { return *GM().player; }
    game::HelixController& Helix() { return *GM().helix; }
    game::PlatformController& Ring(int i) {
        return *Helix()
                    .Platforms.at(static_cast<std::size_t>(i))
                    ->GetComponent<game::PlatformController>();
    }
    // Replaces what ring i shows with one full-circle layout: "BasePlatform", "KillPlatform" or
    // "GoalTrigger" (a gap all round). Returns the layout.
    engine::SceneObject* ForceLayout(int ring, const std::string& kind);
    // A trigger volume with that name just under the character, met at the next physics step.
    engine::SceneObject* VolumeAtPlayer(const std::string& name);
    // Runs frames until the predicate holds or the seconds run out; returns whether it held.
    template <typename P>
    bool RunUntil(P pred, double seconds) {
        double end = E().time() + seconds;
        while (E().time() < end) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    int Count(const std::string& objectName) const;
};

}  // namespace game_test
