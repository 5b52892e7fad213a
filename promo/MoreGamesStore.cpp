/*
 * Holds one shared copy of the more-games feed and its tile pictures, in memory first and on disk
 * behind it. Entries turns to the disk at most once for each store; after that the feed changes
 * only through Fetched, while Failed merely moves the time of the next ask. Pictures, their files
 * and the busy marks all go by the string that Key builds, so memory, disk and running downloads
 * agree on which picture is meant.
 */
#include "promo/MoreGamesStore.h"

#include <algorithm>
#include <chrono>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ports/OperatingSystem.h"
#include "promo/BQHouseAdManager.h"
#include "promo/HouseAdFeed.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"
#include "promo/JsonHelper.h"

namespace promo {

namespace {
constexpr const char* kFeedFile = "moregames.json";
}

MoreGamesStore& MoreGamesStore::Get() {
    static engine::Ref<MoreGamesStore> instance;
    if (!instance) {
        auto* o = engine::SceneObject::Create("MoreGamesStore");
        engine::SceneObject::DontDestroyOnLoad(o);
        instance = o->AddComponent<MoreGamesStore>();
    }
    return *instance;
}

std::string MoreGamesStore::Folder() const {
    return engine::Engine::Get().dataDir() + "/MoreGames/";
}

const std::optional<std::vector<RMHouseAd>>& MoreGamesStore::Entries() {
    if (!entries_ && !diskRead_) {
        // Set before the read, so a missing or unusable file is not opened again at each poll of
        // the panel.
        diskRead_ = true;
        const std::string path = Folder() + kFeedFile;
        std::string why;
        if (auto bytes = HouseAdFiles::Read(engine::Engine::Get().os().files(), path,
                                            HouseAdLimits::kMaxJsonBytes, &why)) {
            auto list = JsonHelper::FromJson<RMHouseAd>(HouseAdFeed::DecodeAscii(*bytes), &why);
            if (list) {
                // The file holds the host's text uncut, so the tile limit has to be applied again
                // here.
                if (list->size() > HouseAdLimits::kMaxTiles) list->resize(HouseAdLimits::kMaxTiles);
                entries_ = std::move(*list);
            } else {
                engine::EngineLog::LogError("MoreGamesStore: the cached feed " + path +
                                            " is not used: " + why);
            }
        }
    }
    return entries_;
}

bool MoreGamesStore::Stale() {
    if (!Entries()) return true;
    const std::string stored = engine::Engine::Get().prefs().GetString(kTimeKey, "");
    auto then = BQHouseAdManager::ParseLocalTime(stored);
    // A time that was never stored or cannot be parsed counts as stale.
    if (!then) return true;
    const double minutes =
        std::chrono::duration<double, std::ratio<60>>(engine::Engine::Get().os().LocalNow() - *then)
            .count();
    // A stored time 10 minutes ahead of the clock gives -10; without the first test, a clock set
    // back would keep the feed fresh until it caught up.
    return minutes < 0 || minutes >= BQHouseAdManager::MINUTES_BEFORE_XML_REFRESH;
}

bool MoreGamesStore::MayAsk() const { return engine::Engine::Get().time() >= nextAsk_; }

void MoreGamesStore::Fetched(const std::string& text, std::vector<RMHouseAd> entries) {
    // Clears the count and the pause together; a caller that wants to report the failures must
    // read failures() first.
    failures_ = 0;
    nextAsk_ = 0;
    entries_ = std::move(entries);
    auto& prefs = engine::Engine::Get().prefs();
    prefs.SetString(kTimeKey,
                    BQHouseAdManager::FormatLocalTime(engine::Engine::Get().os().LocalNow()));
    prefs.Save();
    std::string why;
    if (!HouseAdFiles::WriteAtomically(engine::Engine::Get().os().files(), Folder() + kFeedFile,
                                       text.data(), text.size(), &why))
        engine::EngineLog::LogError("MoreGamesStore: " + why);
}

void MoreGamesStore::Failed() {
    // Counted before the pause is worked out, so the first failure asks RetryPause for 1, not 0.
    ++failures_;
    nextAsk_ = engine::Engine::Get().time() + BQHouseAdManager::RetryPause(failures_);
}

std::string MoreGamesStore::Key(const BQHouseAd& ad) {
    // A new updateTime makes a new key, so a changed picture misses both the map and the old file
    // and is downloaded again.
    return HouseAdFiles::PictureName(ad.adURL, ad.updateTime);
}

std::shared_ptr<engine::PictureAsset> MoreGamesStore::Picture(const BQHouseAd& ad) const {
    const std::string key = Key(ad);
    if (key.empty()) return nullptr;
    auto it = pictures_.find(key);
    return it == pictures_.end() ? nullptr : it->second;
}

std::shared_ptr<engine::PictureAsset> MoreGamesStore::CachedPicture(const BQHouseAd& ad) {
    const std::string key = Key(ad);
    if (key.empty()) return nullptr;
    // Read and decoded only when a tile shows it.
    auto picture = HouseAdFiles::CachedPicture(engine::Engine::Get().os().files(), Folder() + key);
    // A miss is not recorded, so the same call finds the picture once a download has written the
    // file.
    if (!picture) return nullptr;
    pictures_[key] = picture;
    return picture;
}

std::string MoreGamesStore::PathOf(const BQHouseAd& ad) const {
    const std::string key = Key(ad);
    return key.empty() ? std::string() : Folder() + key;
}

void MoreGamesStore::Keep(const BQHouseAd& ad, std::shared_ptr<engine::PictureAsset> picture) {
    const std::string key = Key(ad);
    if (picture && !key.empty()) pictures_[key] = std::move(picture);
}

void MoreGamesStore::SetBusy(const BQHouseAd& ad, bool busy) {
    const std::string key = Key(ad);
    if (key.empty()) return;
    // A set, not a count: one false clears the mark however often true was given.
    if (busy)
        busy_.insert(key);
    else
        busy_.erase(key);
}

}  // namespace promo
