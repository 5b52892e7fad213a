/*
 * Polls until a usable feed is at hand, builds the tiles from it and fetches their pictures. The
 * task started in Awake wakes every half second and picks its step from gotAds, gotImages and
 * settingUp. The feed comes either from MoreGamesStore or from SetUp, and both ways end in
 * UseEntries, which builds the tiles and sets gotAds. Each picture has its own DownloadImageForAd
 * task, which writes its result into the advert shared with the tile. These tasks work together
 * through the store's busy marks and one download count common to the panels.
 */
#include "promo/RedMapleMoreGamesManager.h"

#include <optional>

#include "engine/AppFacts.h"
#include "engine/DownloadRequest.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Picture.h"
#include "engine/Printable.h"
#include "engine/ports/BackgroundWork.h"
#include "engine/ports/OperatingSystem.h"
#include "promo/BusyFlag.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"
#include "promo/JsonHelper.h"
#include "promo/MoreGamesStore.h"
#include "promo/RedMapleMoreGamesRenderer.h"
#include "services/PluginInterface.h"

namespace promo {

using engine::EngineLog;

namespace {
const char* Flag(bool b) { return b ? "True" : "False"; }

// Tile pictures downloading now, in every panel together.
constexpr int kTileDownloadsAtOnce = 2;
// Changed only by Slot in DownloadImageForAd, whose destructor gives the place back however the
// task ends.
int g_tileDownloads = 0;

}  // namespace

std::string RedMapleMoreGamesManager::FeedAddress() {
    return services::PluginInterface::GetKey("Publisher/AdvertHost") + "/ad/68.json";
}

// The tasks take the address by value, because a coroutine outlives the temporary string made
// here.
void RedMapleMoreGamesManager::Awake() { StartTask(PeriodicallyTryGettingJSON(FeedAddress())); }

void RedMapleMoreGamesManager::Start() {
    if (Back) {
        // The listener holds a Ref and tests it, so a press after the panel is gone does nothing.
        engine::Ref<RedMapleMoreGamesManager> self(this);
        Back->AddListener([self] {
            if (self) self->BackButtonOnClick();
        });
    }
}

void RedMapleMoreGamesManager::Show() {
    if (Panel) Panel->SetActive(true);
}

void RedMapleMoreGamesManager::OpenMoreGames() { EngineLog::Log("OpeningMoreGames"); }

void RedMapleMoreGamesManager::BackButtonOnClick() {}

engine::TimedTask RedMapleMoreGamesManager::PeriodicallyTryGettingJSON(std::string filename) {
    EngineLog::Log(std::string("JSON: gotAds = ") + Flag(gotAds));
    EngineLog::Log(std::string("JSON: gotImages = ") + Flag(gotImages));
    for (;;) {
        if (gotAds) {
            if (gotImages) co_return;
            // A copy of the pointers, so the loop does not depend on adverts staying unchanged
            // while tasks start; the adverts themselves are shared.
            auto list = adverts;
            for (auto& ad : list) StartTask(DownloadImageForAd(ad));
            // Means that the downloads were started, not that they are done; the next pass ends
            // the task. BuildTiles has already started one task per advert, so this round gives a
            // picture that failed quickly a second try.
            gotImages = true;
        } else if (!gotImages && !settingUp) {
            // A feed of this run or of the disk serves until it is stale; a stale one also
            // serves while the host is out of reach or in its pause after a failure.
            MoreGamesStore& store = MoreGamesStore::Get();
            const bool online = engine::Engine::Get().app().online();
            const bool ask = online && store.MayAsk();
            // A fresh feed is used at once. A stale one is used only when the host may not be
            // asked, and otherwise gives way to SetUp. With no feed and no leave to ask, the pass
            // does nothing and the next one looks again.
            if (store.Entries() && (!store.Stale() || !ask)) {
                UseEntries(*store.Entries());
            } else if (ask) {
                // Set before the task starts, so the pass half a second later does not start a
                // second fetch beside it.
                settingUp = true;
                EngineLog::Log(std::string("JSON = SETTING UP: ") + Flag(true));
                StartTask(SetUp(filename));
            }
        }
        co_await engine::WaitSeconds(0.5);
    }
}

engine::TimedTask RedMapleMoreGamesManager::SetUp(std::string fileName) {
    // Held to the end of the task, through every co_return, since the loop asks again only while
    // settingUp is false.
    BusyFlag busy(lifeHandle(), &settingUp);
    auto request = engine::DownloadRequest::Get(fileName);
    request->SetMaxBytes(HouseAdLimits::kMaxJsonBytes);
    request->Send();
    while (!request->isDone()) {
        ++downloadAttempts;
        EngineLog::Log("JSON: downloadAttempts = " + std::to_string(downloadAttempts));
        // Counting from 0, the tenth check comes after about 4.5 seconds and still waits; the
        // eleventh, at about 5 seconds, aborts the request.
        if (downloadAttempts > kMaxChecks) {
            request->Abort();
            request.reset();
            engine::Engine::Get().os().ReleaseFreedMemory();
            downloadAttempts = 0;
            FeedFailed("JSON canceled", false);
            co_return;
        }
        co_await engine::WaitSeconds(kCheckSeconds);
    }
    if (!request->error().empty()) {
        FeedFailed("JSON ERROR: " + engine::Printable(request->error(), 300), false);
        request.reset();
        engine::Engine::Get().os().ReleaseFreedMemory();
        co_return;
    }
    // Copied out before the request goes, as the log, the parser and the store all still need the
    // text.
    const std::string text = request->text();
    request.reset();
    EngineLog::Log("JSON = " + engine::Printable(text));
    std::string why;
    auto list = JsonHelper::FromJson<RMHouseAd>(text, &why);
    // An empty "slots" array is not a failure: it gives an empty list, which is stored as a good
    // feed and builds no tiles.
    if (!list) {
        FeedFailed(
            "RedMapleMoreGamesManager: the more-games feed is not used: " + engine::Printable(why),
            true);
        engine::Engine::Get().os().ReleaseFreedMemory();
        co_return;
    }
    if (list->size() > HouseAdLimits::kMaxTiles) {
        EngineLog::LogWarning("RedMapleMoreGamesManager: the feed lists " +
                              std::to_string(list->size()) + " apps; only the first " +
                              std::to_string(HouseAdLimits::kMaxTiles) + " are shown");
        list->resize(HouseAdLimits::kMaxTiles);
    }
    MoreGamesStore& store = MoreGamesStore::Get();
    // Must come before Fetched, which sets the count back to 0.
    if (store.failures() > 0)
        EngineLog::Log("RedMapleMoreGamesManager: the more-games feed is used again after " +
                       std::to_string(store.failures()) + " failed fetches");
    // The store gets the full text for the disk but a copy of the trimmed list; the list itself is
    // moved away on the next line.
    store.Fetched(text, *list);
    UseEntries(std::move(*list));
    engine::Engine::Get().os().ReleaseFreedMemory();
}

void RedMapleMoreGamesManager::FeedFailed(const std::string& why, bool isError) {
    MoreGamesStore& store = MoreGamesStore::Get();
    // Read before Failed raises the count. The count lives in the store, so a panel in a new scene
    // does not log the same run of failures again.
    const bool first = store.failures() == 0;
    store.Failed();
    if (!first) return;
    const std::string line = why + "; asked again after growing pauses";
    if (isError)
        EngineLog::LogError(line);
    else
        EngineLog::Log(line);
}

void RedMapleMoreGamesManager::UseEntries(std::vector<RMHouseAd> entries) {
    m_AdList = std::move(entries);
    BuildTiles();
    // Set last: BuildTiles runs through without waiting, so the polling task finds adverts
    // complete when it sees the flag.
    gotAds = true;
    EngineLog::Log(std::string("JSON = GotAds: ") + Flag(true));
}

void RedMapleMoreGamesManager::BuildTiles() {
    const std::string own = services::PluginInterface::GetPackageName();
    int k = 0;
    for (std::size_t i = 0; i < m_AdList.size(); ++i) {
        const RMHouseAd& e = m_AdList[i];
        // The app's own entry is known by its package name in adurl. Skipped entries do not raise
        // k, so they leave no gap in the columns.
        if (e.adurl == own) continue;
        if (showLimited && static_cast<std::int64_t>(i) > AmountToShow) continue;
        // One advert object is shared by the download task, the tile and adverts, so an image set
        // later by the task reaches the tile.
        auto ad = std::make_shared<BQHouseAd>();
        ad->HD = e.hd;
        ad->active = e.active;
        ad->defaultAd = e.defaultad;
        ad->updateTime = e.updatetime;
        ad->x = e.x;
        ad->y = e.y;
        ad->slotId = e.slotid;
        ad->adURL = e.adurl;
        ad->imageURL = e.imgurl;
        ad->image = e.image;
        StartTask(DownloadImageForAd(ad));
        engine::SceneObject* tile = nullptr;
        if (houseAdPrefab) {
            tile = houseAdPrefab.Instantiate(adParent ? &adParent->transform() : nullptr);
            // Even k starts a row on the left, odd k fills its right side. From lastY = 90, the
            // first four tiles land at (-3.1, 84), (3.1, 84), (-3.1, 78) and (3.1, 78).
            if (k % 2 == 0) {
                adPosX = -3.1f;
                lastY -= 6;
                adPosY = lastY;
            } else {
                adPosX = 3.1f;
            }
            if (tile) {
                tile->transform().SetLocalPosition({adPosX, adPosY, 0});
                tile->transform().SetLocalScale({1, 1, 1});
                if (auto* r = tile->GetComponentInChildren<RedMapleMoreGamesRenderer>(true)) {
                    r->advert = ad;
                    r->slotName = ad->slotId;
                }
            }
        } else if (!showLimited) {
            continue;
        }
        // Tests k, not i, so the first advert really placed is the one that counts, even when the
        // app's own entry heads the feed.
        if (k == 0) {
            engine::SceneObject* holder = showLimited ? houseAd.get() : tile;
            if (holder && !holder->transform().children().empty())
                holder->transform().children().front()->gameObject()->SetActive(true);
        }
        adverts.push_back(ad);
        ++k;
    }
    if (showLimited && MoreGamesAd) {
        auto* more = MoreGamesAd.Instantiate(adParent ? &adParent->transform() : nullptr);
        // Stays null when the template made nothing or holds no button; the limited panel then
        // simply has no listener here.
        if (auto* b = more ? more->GetComponentInChildren<engine::Button>(true) : nullptr) {
            engine::Ref<RedMapleMoreGamesManager> self(this);
            b->AddListener([self] {
                if (self) self->OpenMoreGames();
            });
        }
    }
}

engine::TimedTask RedMapleMoreGamesManager::DownloadImageForAd(BQHouseAdPtr advert) {
    // Kept from an earlier scene or an earlier ask, or on its way for another tile.
    if (MoreGamesStore::Get().Busy(*advert)) {
        engine::Ref<MoreGamesStore> kept(&MoreGamesStore::Get());
        // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
        auto done = [kept, advert] { return !kept || !kept->Busy(*advert); };
        co_await engine::WaitUntil(done);
    }
    MoreGamesStore& store = MoreGamesStore::Get();
    if (auto kept = store.Picture(*advert)) {
        advert->image = kept;
        co_return;
    }
    if (auto cached = store.CachedPicture(*advert)) {
        advert->image = cached;
        co_return;
    }
    // Marked before the wait for a free place, so another tile with the same picture waits for
    // this task instead of queueing a download of its own.
    store.SetBusy(*advert, true);
    // Clears the mark at every co_return and also when the coroutine is destroyed while waiting; a
    // mark left behind would hold up later askers for the picture.
    struct Release {
        engine::Ref<MoreGamesStore> store;
        BQHouseAdPtr advert;
        ~Release() {
            if (store) store->SetBusy(*advert, false);
        }
    } release{&store, advert};
    // A few at a time: each is held whole, up to the picture cap, until it is stored.
    auto free = [] { return g_tileDownloads < kTileDownloadsAtOnce; };
    co_await engine::WaitUntil(free);
    // Taken straight after the wait, with nothing awaited between. With five pictures to fetch,
    // two download and three wait. Copying is barred because a copy's destructor would lower the
    // count a second time.
    struct Slot {
        Slot() { ++g_tileDownloads; }
        ~Slot() { --g_tileDownloads; }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
    } slot;
    auto request = engine::DownloadRequest::Get(advert->imageURL);
    request->SetMaxBytes(HouseAdLimits::kMaxPictureBytes);
    request->Send();
    co_await request;
    if (request->error().empty()) {
        // Only the header is read here; the tile decodes it, at its own size, when it is shown.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(request->bytes());
        // The bytes now have a vector of their own, so the request need not be held through the
        // disk write.
        request.reset();
        std::string why;
        // A reply can arrive without an error and still be no picture, such as a web page; it is
        // turned away before it can reach the cache.
        if (!engine::Picture::Probe(bytes->data(), bytes->size(), &why)) {
            EngineLog::LogError("Image Download Error: " + engine::Printable(why));
            co_return;
        }
        // Written off the frame, then shown from the file, so the bytes are not kept.
        const std::string path = release.store ? release.store->PathOf(*advert) : std::string();
        // Three states: unset when no write was tried (no path), an empty string when the file was
        // written, otherwise the reason it was not.
        auto written = std::make_shared<std::optional<std::string>>();
        if (!path.empty()) {
            auto finished = std::make_shared<bool>(false);
            // The job owns its bytes, path and result through its captures and touches neither the
            // panel nor the coroutine's locals, so it can finish after both are gone.
            engine::Engine::Get().work().Post(
                [&files = engine::Engine::Get().os().files(), bytes, path, written] {
                    // An empty reason is replaced by a text, because an empty string in written
                    // stands for success.
                    std::string error;
                    if (HouseAdFiles::WriteAtomically(files, path, bytes->data(), bytes->size(),
                                                      &error))
                        written->emplace();
                    else
                        written->emplace(error.empty() ? "cannot write " + path : error);
                },
                [finished] { *finished = true; });
            auto stored = [finished] { return *finished; };
            co_await engine::WaitUntil(stored);
        }
        // The store may have gone during the waits, so it is tested again before use.
        if (!release.store) co_return;
        if (*written && (*written)->empty()) {
            // If the file just written cannot be taken back as a picture, the code goes on and
            // builds the image from the bytes in memory.
            advert->image = release.store->CachedPicture(*advert);
            if (advert->image) co_return;
        } else if (*written) {
            EngineLog::LogError("MoreGamesStore: " + engine::Printable(**written));
        }
        advert->image = engine::PictureAsset::FromBytes(*bytes);
        // Without an app id the key is empty and Keep stores nothing; the picture then lives only
        // in this advert.
        release.store->Keep(*advert, advert->image);
    } else {
        EngineLog::LogError("Image Download Error: " + engine::Printable(request->error()));
    }
    // Matters after a failed download; on the other path the request was already released above.
    request.reset();
    engine::Engine::Get().os().ReleaseFreedMemory();
}

}  // namespace promo
