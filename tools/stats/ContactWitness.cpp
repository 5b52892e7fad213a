/*
 * Counts the power-ups the character takes and notes which layout ended the run, judging by the
 * state a contact leaves behind. OnTriggerEnter takes a switched-off volume as collected and
 * raises one of three totals, while OnCollisionEnter fills killedBy once the game is in
 * Respawning.
 */
#include "tools/stats/ContactWitness.h"

#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/RingPieces.h"

namespace tools {

void ContactWitness::OnCollisionEnter(const engine::Collision& collision) {
    const game::GameManager* gm = game::GameManager::instance.get();
    engine::SceneObject* hit = collision.gameObject;
    // A filled killedBy is kept until the reader empties it, so later contacts cannot replace the
    // first name.
    if (!gm || !hit || !killedBy.empty() || hit->name() != game::pieces::kKillPlatform) return;
    if (gm->currentState != game::GameState::Respawning) return;
    // The ring has been laid out afresh by now, but the segment still hangs under its layout.
    if (const engine::Transform* layout = hit->transform().parent())
        killedBy = layout->gameObject()->name();
}

void ContactWitness::OnTriggerEnter(engine::Collider& other) {
    const engine::SceneObject* volume = other.gameObject();
    if (volume->activeSelf()) return;  // not taken
    const std::string& name = volume->name();
    if (name == game::pieces::kDoubleCoins)
        ++doubleCoins;
    else if (name == game::pieces::kShield)
        ++shields;
    else if (name == game::pieces::kCoinPlatforms)
        ++coinPlatforms;
}

}  // namespace tools
