#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/PictureAsset.h"
#include "promo/BQHouseAd.h"
#include "promo/RMHouseAd.h"

namespace promo {

// What the more-games panel has fetched, kept for the whole run across scene loads and on disk
// under MoreGames/ in the data folder: the feed with the time it came, and each tile picture
// under its app's id and the entry's updatetime. A new scene's panel takes its tiles from here;
// the host is asked again only once the feed is as old as a stale house-advert feed, and after
// failed asks it waits as the house-advert pictures do.
class MoreGamesStore : public engine::Component {
  public:
    // Preference: local date and time of the last good feed, in the house-advert feed's form.
    static constexpr const char* kTimeKey = "TimeOfLastMoreGamesUpdate";

    // The one store, on its own object kept across scene loads; made on first use.
    static MoreGamesStore& Get();

    // The last good feed of this run, or else the one cached on disk; nothing when neither.
    const std::optional<std::vector<RMHouseAd>>& Entries();
    // The feed is missing, or as old as a house-advert feed that is fetched again.
    bool Stale();
    // The host may be asked now: past the pause that follows a failed ask.
    bool MayAsk() const;
    // A good feed: kept, written to disk and timed.
    void Fetched(const std::string& text, std::vector<RMHouseAd> entries);
    // A failed ask (an error, a stalled request, an unusable reply): the next waits longer.
    void Failed();
    int failures() const { return failures_; }

    // Tile pictures by app and version, kept for the run; an entry without an app id has none.
    std::shared_ptr<engine::PictureAsset> Picture(const BQHouseAd& ad) const;
    // The picture cached on disk at an earlier start, kept from now on; null when there is none.
    std::shared_ptr<engine::PictureAsset> CachedPicture(const BQHouseAd& ad);
    // Where a downloaded picture's bytes are cached as they came (so what is read back obeys the
    // same cap as what was downloaded); empty for an entry without an app id. Once written there,
    // CachedPicture takes it from the file.
    std::string PathOf(const BQHouseAd& ad) const;
    // A downloaded picture that could not be cached: kept for the run as it is.
    void Keep(const BQHouseAd& ad, std::shared_ptr<engine::PictureAsset> picture);
    // One download per picture at a time; a second asker waits for the first.
    bool Busy(const BQHouseAd& ad) const { return busy_.count(Key(ad)) > 0; }
    void SetBusy(const BQHouseAd& ad, bool busy);

  private:
    static std::string Key(const BQHouseAd& ad);
    std::string Folder() const;

    std::optional<std::vector<RMHouseAd>> entries_;
    bool diskRead_ = false;
    int failures_ = 0;
    double nextAsk_ = 0;
    std::map<std::string, std::shared_ptr<engine::PictureAsset>> pictures_;
    std::set<std::string> busy_;
};

}  // namespace promo
