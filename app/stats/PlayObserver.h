#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/stats/ContactWitness.h"
#include "app/stats/PlayTally.h"
#include "app/stats/RunRecord.h"
#include "engine/Ref.h"
#include "shop/Buyable.h"

namespace game {
class GameManager;
}

namespace tools {

// Watches a game from outside, between frames: the manager's state and statistics, the contacts
// the character hears, and what the advert networks and the device bridge were asked to do
// (through the counts given as sources). From these it keeps the process's tally and cuts play
// into runs. Nothing in the game counts for it.
class PlayObserver {
  public:
    // Counts kept by the services' back ends; an empty one reads as 0.
    struct Sources {
        std::function<long()> interstitials;  // interstitials shown
        std::function<long()> rewarded;       // incentivized videos watched to the end
        std::function<long()> analytics;      // events and page views sent
        std::function<long()> reminders;      // return reminders scheduled now
    };

    PlayObserver(std::uint64_t seed, Sources sources);

    // Looks at the game; call between frames, and once more after the game has quit.
    void Look();
    // Play has ended: the run under way (or a death screen still open) ends here.
    void Finish();

    PlayTally Tally() const;
    // Told each run as it ends.
    std::function<void(const RunRecord&)> onRun;

  private:
    // A run under way and what had been heard when it opened.
    struct ContactsHeard {
        long doubleCoins = 0, shields = 0, coinPlatforms = 0;
        std::map<std::string, long> ringsByLayout;
        std::vector<long> ringsByBand;
        ContactsHeard& operator=(const ContactWitness& w) {
            doubleCoins = w.doubleCoins;
            shields = w.shields;
            coinPlatforms = w.coinPlatforms;
            ringsByLayout = w.ringsByLayout;
            ringsByBand = w.ringsByBand;
            return *this;
        }
    };
    struct OpenRun {
        double start = 0;
        long coins = 0, smashed = 0;
        bool continued = false;
        ContactsHeard heard;
    };
    void TakeContacts(RunRecord& r, const OpenRun& o) const;
    void Adopt(game::GameManager& gm);
    void CountStatistics(game::GameManager& gm);
    void CountCoins(game::GameManager& gm, bool died);
    void Open(game::GameManager& gm, bool continued);
    void Died(game::GameManager& gm);
    void Emit(RunRecord& r);
    void FillSoFar(RunRecord& r);
    void CountUnlocks();
    ContactWitness* Witness(game::GameManager& gm);
    static long Read(const std::function<long()>& f) { return f ? f() : 0; }

    std::uint64_t seed_;
    Sources sources_;
    PlayTally tally_;
    engine::Ref<game::GameManager> gm_;
    int seenTimesPlayed_ = 0, seenSmashed_ = 0, seenPowerups_ = 0;
    // The catalogue's items: those with an unlock rule are unlocked by play, the others bought.
    struct Item {
        shop::BuyablePtr item;
        bool ruled = false, ownedAtStart = false, seen = false;
    };
    std::vector<Item> items_;
    bool itemsTaken_ = false;
    std::vector<std::string> unlockedNames_, boughtNames_;
    engine::Ref<ContactWitness> witness_;
    std::optional<OpenRun> open_;
    std::optional<RunRecord> deathScreen_;  // a death waiting for the respawn answer
    long runs_ = 0;
    // The balance as last seen, what it was made of and what left it.
    std::optional<long> lastCoins_;
    RunRecord::Income income_;
    long spent_ = 0;
    long seenCoinsTaken_ = 0;
    // The score a respawned run had already paid out at its first death.
    long respawnPaid_ = 0;
    bool finished_ = false;
};

}  // namespace tools
