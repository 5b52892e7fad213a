/*
 * Turns the game manager's changing state into one record per run and a running tally, by
 * comparing each Look with the one before. A run is opened with a snapshot of the counters, and
 * its record holds the differences at its end. A death's record waits in deathScreen_ until the
 * player's answer is known, then goes out through Emit. Finish takes a last Look and sends what is
 * still pending; after it, Look does nothing.
 */
#include "tools/stats/PlayObserver.h"

#include <algorithm>
#include <utility>

#include "content/Tuning.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "player/CharacterMovement.h"

namespace tools {

using game::GameManager;
using game::GameState;

namespace {

// Items without such a rule are left out of the unlock counts altogether.
bool HasUnlockRule(const shop::Buyable& b) {
    return b.ScoreBasedUnlock || b.PowerupsUsedBasedUnlock || b.PlatformSmashingBasedUnlock ||
           b.TimesPlayedBasedUnlock || b.FinalWorldBasedUnlock;
}

// The upper bound belongs to the next band: with bands 0 to 10 and 10 to 20, a score of 10 gives
// index 1. A score outside them all gives -1.
int BandOf(long score) {
    const auto& bands = content::Tuning::Get().bands;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (score >= bands[i].minScore && score < bands[i].maxScore) return static_cast<int>(i);
    return -1;
}

double Now() { return engine::Engine::Get().time(); }

}  // namespace

PlayObserver::PlayObserver(std::uint64_t seed, Sources sources)
    : seed_(seed), sources_(std::move(sources)) {}

void PlayObserver::Look() {
    if (finished_) return;
    GameManager* gm = GameManager::instance.get();
    // Until it has loaded, a manager holds defaults rather than the player's progress.
    if (!gm || !gm->loaded()) return;
    if (gm != gm_.get()) Adopt(*gm);
    // Called for its effect: the witness must be on the character before the contacts it is to
    // count.
    Witness(*gm);
    CountStatistics(*gm);
    CountUnlocks();

    // The pending death is settled before a new run is opened, so a restart can send the old
    // record and open the next run in the same Look. Gameplay with hasRespawned set and
    // TimesPlayed unchanged means a respawn; otherwise any state but Respawning closes the record
    // without one.
    if (deathScreen_) {
        if (gm->currentState == GameState::Gameplay && gm->hasRespawned &&
            gm->TimesPlayed == seenTimesPlayed_) {
            deathScreen_->respawnTaken = true;
            tally_.respawns += 1;
            Emit(*deathScreen_);
            deathScreen_.reset();
            Open(*gm, true);
        } else if (gm->currentState != GameState::Respawning) {
            Emit(*deathScreen_);
            deathScreen_.reset();
        }
    }
    // A rise in TimesPlayed is what marks a death here.
    if (gm->TimesPlayed > seenTimesPlayed_) {
        tally_.plays += gm->TimesPlayed - seenTimesPlayed_;
        seenTimesPlayed_ = gm->TimesPlayed;
        Died(*gm);
    } else if (gm->currentState == GameState::Gameplay && !open_ && !deathScreen_) {
        Open(*gm, false);
    }
}

void PlayObserver::Adopt(GameManager& gm) {
    gm_ = &gm;
    // The new manager's counters become the baseline, so loaded progress is not counted as play:
    // with 40 smashed at loading and 43 at the next Look, the tally gains 3.
    seenTimesPlayed_ = gm.TimesPlayed;
    seenSmashed_ = gm.PlatformsSmashed;
    seenPowerups_ = gm.PowerupsUsed;
    // A death screen left by a reload was answered with a restart.
    if (deathScreen_) {
        Emit(*deathScreen_);
        deathScreen_.reset();
    }
    open_.reset();
    if (itemsTaken_) return;
    // The items live as long as the process, so their flags still read after the game quits.
    itemsTaken_ = true;
    for (const auto& d : gm.Buyables)
        if (d.thisBuyable && HasUnlockRule(*d.thisBuyable)) {
            ruled_.push_back(d.thisBuyable);
            unlockedAtStart_.push_back(d.thisBuyable->isUnlocked);
            counted_.push_back(false);
        }
}

// Runs before Open and Died, which both read tally_.smashed. Coins is the current balance, not a
// sum, and a counter that drops adds nothing rather than lowering the tally.
void PlayObserver::CountStatistics(GameManager& gm) {
    tally_.coins = gm.Coins;
    tally_.smashed += std::max(0, gm.PlatformsSmashed - seenSmashed_);
    tally_.powerups += std::max(0, gm.PowerupsUsed - seenPowerups_);
    seenSmashed_ = gm.PlatformsSmashed;
    seenPowerups_ = gm.PowerupsUsed;
}

ContactWitness* PlayObserver::Witness(GameManager& gm) {
    player::CharacterMovement* character = gm.player.get();
    if (!character) return nullptr;
    // A new character object gets its own witness.
    if (!witness_ || witness_->gameObject() != character->gameObject())
        witness_ = character->gameObject()->AddComponent<ContactWitness>();
    return witness_.get();
}

// The witness's totals run on across runs, so their present values are kept for subtraction at the
// end: 5 shields now and 7 at death make 2 for the run.
void PlayObserver::Open(GameManager& gm, bool continued) {
    OpenRun r;
    r.start = Now();
    r.coins = gm.Coins;
    r.smashed = tally_.smashed;
    r.continued = continued;
    if (ContactWitness* w = Witness(gm)) {
        w->killedBy.clear();
        r.doubleCoins = w->doubleCoins;
        r.shields = w->shields;
        r.coinPlatforms = w->coinPlatforms;
    }
    open_ = r;
}

void PlayObserver::Died(GameManager& gm) {
    RunRecord r;
    r.died = true;
    r.score = gm.Score;
    r.band = BandOf(gm.Score);
    r.respawnOffered = gm.RespawnButton && gm.RespawnButton->activeSelf();
    tally_.totalScore += gm.Score;
    tally_.bestScore = std::max<long>(tally_.bestScore, gm.Score);
    // A run that began and ended between two Looks was never opened; this substitute starts it
    // now, with no coins earned and no smashes.
    const OpenRun o = open_.value_or(OpenRun{Now(), gm.Coins, tally_.smashed});
    r.startSeconds = o.start;
    r.continued = o.continued;
    r.coinsEarned = gm.Coins - o.coins;
    r.smashes = tally_.smashed - o.smashed;
    if (ContactWitness* w = Witness(gm)) {
        // Taking the name also empties it, so the next death can be noted.
        r.layout = std::exchange(w->killedBy, {});
        r.doubleCoins = w->doubleCoins - o.doubleCoins;
        r.shields = w->shields - o.shields;
        r.coinPlatforms = w->coinPlatforms - o.coinPlatforms;
    }
    open_.reset();
    FillSoFar(r);
    deathScreen_ = r;
}

void PlayObserver::Finish() {
    if (finished_) return;
    Look();
    finished_ = true;
    // Look returns early without a loaded manager, but the items' flags can still be read, so the
    // unlocks are counted here as well.
    CountUnlocks();
    if (deathScreen_) {
        Emit(*deathScreen_);
        deathScreen_.reset();
    }
    GameManager* gm = gm_.get();
    // Score and coins come from the manager, so an unfinished run is recorded only while it
    // exists. Its died flag is not set.
    if (!open_ || !gm) return;
    RunRecord r;
    r.score = gm->Score;
    r.startSeconds = open_->start;
    r.continued = open_->continued;
    r.coinsEarned = gm->Coins - open_->coins;
    r.smashes = tally_.smashed - open_->smashed;
    if (ContactWitness* w = witness_.get()) {
        r.doubleCoins = w->doubleCoins - open_->doubleCoins;
        r.shields = w->shields - open_->shields;
        r.coinPlatforms = w->coinPlatforms - open_->coinPlatforms;
    }
    open_.reset();
    FillSoFar(r);
    Emit(r);
}

// The three vectors share an index. Items already unlocked at the start are passed over, and
// counted_ keeps a name from being listed twice.
void PlayObserver::CountUnlocks() {
    for (std::size_t i = 0; i < ruled_.size(); ++i)
        if (ruled_[i]->isUnlocked && !unlockedAtStart_[i] && !counted_[i]) {
            counted_[i] = true;
            unlockedNames_.push_back(ruled_[i]->name);
        }
}

// At the run's end; a death's record waits for the respawn answer but holds the figures of the
// moment of death.
void PlayObserver::FillSoFar(RunRecord& r) {
    CountUnlocks();
    r.seed = seed_;
    r.endSeconds = Now();
    r.coins = tally_.coins;
    r.interstitials = Read(sources_.interstitials);
    r.rewarded = Read(sources_.rewarded);
    r.unlocks = static_cast<long>(unlockedNames_.size());
    r.unlocked = unlockedNames_;
}

void PlayObserver::Emit(RunRecord& r) {
    // Numbers follow the order of sending, and a run gets one even when nobody listens.
    r.run = ++runs_;
    if (onRun) onRun(r);
}

PlayTally PlayObserver::Tally() const {
    PlayTally t = tally_;
    // Counted afresh from the flags, so unlocks since the last Look are included without changing
    // the observer.
    t.unlocks = 0;
    for (std::size_t i = 0; i < ruled_.size(); ++i)
        if (ruled_[i]->isUnlocked && !unlockedAtStart_[i]) ++t.unlocks;
    t.interstitials = Read(sources_.interstitials);
    t.rewarded = Read(sources_.rewarded);
    t.analytics = Read(sources_.analytics);
    t.reminders = Read(sources_.reminders);
    return t;
}

}  // namespace tools
