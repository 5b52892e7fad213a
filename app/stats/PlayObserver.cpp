/*
 * Turns repeated looks at the running game into one record per run and a tally for the process.
 * Each look compares the manager's counters with the values last seen, books the differences, and
 * only then decides whether a run has opened, ended or been continued. A death's record is held
 * back until the respawn is answered, then handed to the listener. The later steps read what the
 * earlier ones booked, so the order within a look matters.
 */
#include "app/stats/PlayObserver.h"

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

bool HasUnlockRule(const shop::Buyable& b) {
    return b.ScoreBasedUnlock || b.PowerupsUsedBasedUnlock || b.PlatformSmashingBasedUnlock ||
           b.TimesPlayedBasedUnlock || b.FinalWorldBasedUnlock;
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
    Witness(*gm);
    CountStatistics(*gm);
    CountUnlocks();
    // Comes before Died, which drops the open run whose continued flag is read here and copies the
    // income into the record. The death test also needs the play count as it was before this look
    // updates it.
    CountCoins(*gm, gm->TimesPlayed > seenTimesPlayed_);

    if (deathScreen_) {
        // An unchanged play count tells a respawn from a new death. Once the game is neither in
        // this case nor still on the death screen, the record goes out with the respawn not taken.
        if (gm->currentState == GameState::Gameplay && gm->hasRespawned &&
            gm->TimesPlayed == seenTimesPlayed_) {
            deathScreen_->respawnTaken = true;
            respawnPaid_ = deathScreen_->score;
            tally_.respawns += 1;
            Emit(*deathScreen_);
            deathScreen_.reset();
            Open(*gm, true);
        } else if (gm->currentState != GameState::Respawning) {
            Emit(*deathScreen_);
            deathScreen_.reset();
        }
    }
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
    seenTimesPlayed_ = gm.TimesPlayed;
    seenSmashed_ = gm.PlatformsSmashed;
    seenPowerups_ = gm.PowerupsUsed;
    // A death screen left by a reload was answered with a restart.
    if (deathScreen_) {
        Emit(*deathScreen_);
        deathScreen_.reset();
    }
    // A run still open under the previous manager is dropped without a record. The balance last
    // seen is kept, so coins that changed across the reload are still booked.
    open_.reset();
    if (itemsTaken_) return;
    // The items live as long as the process, so their flags still read after the game quits.
    itemsTaken_ = true;
    for (const auto& d : gm.Buyables)
        if (d.thisBuyable)
            items_.push_back(
                {d.thisBuyable, HasUnlockRule(*d.thisBuyable), d.thisBuyable->isUnlocked});
}

void PlayObserver::CountStatistics(GameManager& gm) {
    tally_.coins = gm.Coins;
    // A counter that falls adds nothing and becomes the new base: going from 12 to 3 adds 0, and
    // from 3 to 5 then adds 2.
    tally_.smashed += std::max(0, gm.PlatformsSmashed - seenSmashed_);
    tally_.powerups += std::max(0, gm.PowerupsUsed - seenPowerups_);
    seenSmashed_ = gm.PlatformsSmashed;
    seenPowerups_ = gm.PowerupsUsed;
}

ContactWitness* PlayObserver::Witness(GameManager& gm) {
    player::CharacterMovement* character = gm.player.get();
    if (!character) return nullptr;
    if (!witness_ || witness_->gameObject() != character->gameObject()) {
        witness_ = character->gameObject()->AddComponent<ContactWitness>(gm.PlatformsSmashed);
        // A new witness counts its coins from 0, so the mark they are compared with must start
        // again too.
        seenCoinsTaken_ = 0;
    }
    return witness_.get();
}

// Where a change of the balance since the last look came from. A death pays its score (a
// respawned run's death pays again what its first death paid); other coins during a run were
// picked up, any beyond one a coin taken being double coins' doing; coins credited outside a
// run come from the free-coins video; and coins only leave by purchases.
void PlayObserver::CountCoins(GameManager& gm, bool died) {
    const long now = gm.Coins;
    // The first look has no earlier balance, so the coins already owned are not booked as income.
    long change = lastCoins_ ? now - *lastCoins_ : 0;
    lastCoins_ = now;
    long taken = 0;
    if (const ContactWitness* w = witness_.get()) {
        taken = w->coinsTaken - seenCoinsTaken_;
        seenCoinsTaken_ = w->coinsTaken;
    }
    if (died && change > 0) {
        // With a score of 30, a change of 42 and 5 coins taken, 30 goes to the score, 5 to pickups
        // and 7 to double coins. In a continued run whose first death paid 20, the 30 splits into
        // 20 respawn score and 10 score.
        const long payout = std::min<long>(gm.Score, change);
        const long again = std::min(payout, open_ && open_->continued ? respawnPaid_ : 0L);
        income_.respawnScore += again;
        income_.score += payout - again;
        change -= payout;
    }
    if (change > 0 && (died || gm.currentState == GameState::Gameplay)) {
        // With no taken coin heard, the whole change counts as pickups.
        const long picked = taken > 0 ? std::min(change, taken) : change;
        income_.pickups += picked;
        income_.doubleCoins += change - picked;
    } else if (change > 0) {
        income_.video += change;
    } else if (change < 0) {
        // The change is negative here, so subtracting it raises the amount spent.
        spent_ -= change;
    }
}

void PlayObserver::Open(GameManager& gm, bool continued) {
    OpenRun r;
    r.start = Now();
    r.coins = gm.Coins;
    r.smashed = tally_.smashed;
    r.continued = continued;
    if (ContactWitness* w = Witness(gm)) {
        // Clears a killer's name left from before, so it can't be credited to this run, then
        // copies the counts that TakeContacts will subtract.
        w->killedBy.clear();
        r.heard = *w;
    }
    open_ = r;
}

// What the witness heard since the run opened.
void PlayObserver::TakeContacts(RunRecord& r, const OpenRun& o) const {
    const ContactWitness* w = witness_.get();
    if (!w) return;
    r.doubleCoins = w->doubleCoins - o.heard.doubleCoins;
    r.shields = w->shields - o.heard.shields;
    r.coinPlatforms = w->coinPlatforms - o.heard.coinPlatforms;
    for (const auto& [layout, n] : w->ringsByLayout) {
        const auto before = o.heard.ringsByLayout.find(layout);
        // A layout missing from the opening copy counts from 0. One met 5 times before and 7 times
        // now gives 2, and layouts not met in this run are left out.
        const long met = n - (before == o.heard.ringsByLayout.end() ? 0 : before->second);
        if (met > 0) r.rings[layout] = met;
    }
    // Sized by the tuning, so bands without a ring read 0 even where the witness's own list is
    // shorter.
    r.bandRings.assign(content::Tuning::Get().bands.size(), 0);
    for (std::size_t b = 0; b < w->ringsByBand.size() && b < r.bandRings.size(); ++b)
        r.bandRings[b] =
            w->ringsByBand[b] - (b < o.heard.ringsByBand.size() ? o.heard.ringsByBand[b] : 0);
}

void PlayObserver::Died(GameManager& gm) {
    RunRecord r;
    r.died = true;
    r.score = gm.Score;
    r.band = ContactWitness::BandOf(gm.Score);
    r.respawnOffered = gm.RespawnButton && gm.RespawnButton->activeSelf();
    tally_.totalScore += gm.Score;
    tally_.bestScore = std::max<long>(tally_.bestScore, gm.Score);
    OpenRun o;
    if (open_) {
        o = *open_;
    } else {
        // A death can be seen without an open run, when no look fell within its play. Taking the
        // base now gives 0 coins earned and 0 smashes.
        o.start = Now();
        o.coins = gm.Coins;
        o.smashed = tally_.smashed;
    }
    r.startSeconds = o.start;
    r.continued = o.continued;
    r.coinsEarned = gm.Coins - o.coins;
    r.smashes = tally_.smashed - o.smashed;
    // Taking the name also empties it, which lets the witness note the next deadly contact.
    if (ContactWitness* w = Witness(gm)) r.layout = std::exchange(w->killedBy, {});
    TakeContacts(r, o);
    open_.reset();
    FillSoFar(r);
    deathScreen_ = r;
}

void PlayObserver::Finish() {
    if (finished_) return;
    // Must run before the flag is set, since a finished observer no longer looks. It picks up a
    // last death or coin change.
    Look();
    finished_ = true;
    CountUnlocks();
    if (deathScreen_) {
        Emit(*deathScreen_);
        deathScreen_.reset();
    }
    GameManager* gm = gm_.get();
    if (!open_ || !gm) return;
    RunRecord r;
    r.score = gm->Score;
    r.startSeconds = open_->start;
    r.continued = open_->continued;
    r.coinsEarned = gm->Coins - open_->coins;
    r.smashes = tally_.smashed - open_->smashed;
    TakeContacts(r, *open_);
    open_.reset();
    FillSoFar(r);
    Emit(r);
}

// Notes each item's name once, in the order the unlocks are noticed. Items owned when the
// catalogue was first read are passed over.
void PlayObserver::CountUnlocks() {
    for (Item& i : items_)
        if (i.item->isUnlocked && !i.ownedAtStart && !i.seen) {
            i.seen = true;
            (i.ruled ? unlockedNames_ : boughtNames_).push_back(i.item->name);
        }
}

// At the run's end; a death's record waits for the respawn answer but holds the figures of the
// moment of death.
void PlayObserver::FillSoFar(RunRecord& r) {
    // Refreshes the name lists before they are copied. These lists, the income and the advert
    // counts cover the whole process so far, not this run alone.
    CountUnlocks();
    r.seed = seed_;
    r.endSeconds = Now();
    r.coins = tally_.coins;
    r.interstitials = Read(sources_.interstitials);
    r.rewarded = Read(sources_.rewarded);
    r.unlocks = static_cast<long>(unlockedNames_.size());
    r.unlocked = unlockedNames_;
    r.bought = boughtNames_;
    r.income = income_;
    r.spent = spent_;
}

void PlayObserver::Emit(RunRecord& r) {
    // Numbered on reporting, from 1, so numbers follow the order in which records go out; the
    // count moves on even with no listener.
    r.run = ++runs_;
    if (onRun) onRun(r);
}

PlayTally PlayObserver::Tally() const {
    PlayTally t = tally_;
    t.unlocks = 0;
    // Reads the flags afresh instead of the noted names, so unlocks since the last look count too.
    for (const Item& i : items_)
        if (i.ruled && i.item->isUnlocked && !i.ownedAtStart) ++t.unlocks;
    t.interstitials = Read(sources_.interstitials);
    t.rewarded = Read(sources_.rewarded);
    t.analytics = Read(sources_.analytics);
    t.reminders = Read(sources_.reminders);
    return t;
}

}  // namespace tools
