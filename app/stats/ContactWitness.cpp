/*
 * Counts the rings the character reaches and the power-ups and coins it takes, judging each
 * contact by the game's state at that moment. Smashes, deaths and goals share one counting step.
 * The counts only grow, so PlayObserver gets a run's share by subtracting the values it copied
 * when the run opened.
 */
#include "app/stats/ContactWitness.h"

#include "content/Tuning.h"
#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/RingPieces.h"

namespace tools {

int ContactWitness::BandOf(long score) {
    const auto& bands = content::Tuning::Get().bands;
    // A band holds its lower bound but not its upper: with bands 0 to 50 and 50 to 100, a score of
    // 50 is in the second.
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (score >= bands[i].minScore && score < bands[i].maxScore) return static_cast<int>(i);
    return -1;
}

// A piece hangs under its layout, even once its ring has been laid out afresh.
void ContactWitness::Met(const engine::SceneObject* piece) {
    const engine::Transform* layout = piece->transform().parent();
    const game::GameManager* gm = game::GameManager::instance.get();
    if (!layout || !gm) return;
    ringsByLayout[layout->gameObject()->name()] += 1;
    const int band = BandOf(gm->Score);
    if (band < 0) return;
    if (ringsByBand.size() <= static_cast<std::size_t>(band))
        ringsByBand.resize(static_cast<std::size_t>(band) + 1);
    ringsByBand[static_cast<std::size_t>(band)] += 1;
}

void ContactWitness::OnCollisionEnter(const engine::Collision& collision) {
    const game::GameManager* gm = game::GameManager::instance.get();
    engine::SceneObject* hit = collision.gameObject;
    if (!gm || !hit) return;
    // A smash is settled first and returns, so its contact can't also be taken for the deadly one.
    if (gm->PlatformsSmashed != smashed_) {
        smashed_ = gm->PlatformsSmashed;
        Met(hit);
        return;
    }
    // The first deadly contact wins: while its name stands, further hits on deadly segments count
    // nothing.
    if (!killedBy.empty() || hit->name() != game::pieces::kKillPlatform) return;
    if (gm->currentState != game::GameState::Respawning) return;
    if (const engine::Transform* layout = hit->transform().parent()) {
        killedBy = layout->gameObject()->name();
        Met(hit);
    }
}

void ContactWitness::OnTriggerEnter(engine::Collider& other) {
    const engine::SceneObject* volume = other.gameObject();
    const std::string& name = volume->name();
    if (name == game::pieces::kGoalTrigger) {
        const game::GameManager* gm = game::GameManager::instance.get();
        if (gm && gm->currentState == game::GameState::Gameplay) Met(volume);
        return;
    }
    if (volume->activeSelf()) return;  // not taken
    if (name == game::pieces::kCoin)
        ++coinsTaken;
    else if (name == game::pieces::kDoubleCoins)
        ++doubleCoins;
    else if (name == game::pieces::kShield)
        ++shields;
    else if (name == game::pieces::kCoinPlatforms)
        ++coinPlatforms;
}

}  // namespace tools
