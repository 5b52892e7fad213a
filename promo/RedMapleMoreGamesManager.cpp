#include "promo/RedMapleMoreGamesManager.h"

#include <chrono>
#include <filesystem>
#include <future>

#include "engine/AppFacts.h"
#include "engine/DownloadRequest.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ports/OperatingSystem.h"
#include "promo/BusyFlag.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"
#include "promo/JsonHelper.h"
#include "promo/LogText.h"
#include "promo/MoreGamesStore.h"
#include "promo/RedMapleMoreGamesRenderer.h"
#include "services/PluginInterface.h"

namespace promo {

using engine::EngineLog;

namespace {
const char* Flag(bool b) { return b ? "True" : "False"; }

struct Decoded {
    std::shared_ptr<const engine::Picture> picture;
    std::string error;
};
// Decodes a tile picture and, when it is one and a path is given, caches its bytes there.
Decoded DecodePicture(engine::FileSystem& files, std::vector<std::uint8_t> bytes,
                      const std::string& savePath) {
    Decoded d;
    auto pic = engine::Picture::Decode(bytes.data(), bytes.size(), &d.error);
    if (!pic) return d;
    d.picture = std::make_shared<const engine::Picture>(std::move(*pic));
    std::string why;
    if (!savePath.empty() &&
        !HouseAdFiles::WriteAtomically(files, savePath, bytes.data(), bytes.size(), &why))
        d.error = why;
    return d;
}
Decoded DecodeFile(engine::FileSystem& files, const std::string& path) {
    Decoded d;
    if (auto bytes = HouseAdFiles::Read(files, path, HouseAdLimits::kMaxPictureBytes, &d.error))
        d = DecodePicture(files, std::move(*bytes), "");
    return d;
}
// The work on a worker thread, and the test a timed task waits on.
template <typename F>
std::shared_ptr<std::future<Decoded>> OffFrame(F work) {
    return std::make_shared<std::future<Decoded>>(std::async(std::launch::async, std::move(work)));
}
auto Ready(const std::shared_ptr<std::future<Decoded>>& job) {
    return [job] { return job->wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
}
}  // namespace

std::string RedMapleMoreGamesManager::FeedAddress() {
    return services::PluginInterface::GetKey("Publisher/AdvertHost") + "/ad/68.json";
}

void RedMapleMoreGamesManager::Awake() { StartTask(PeriodicallyTryGettingJSON(FeedAddress())); }

void RedMapleMoreGamesManager::Start() {
    if (Back) {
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
            auto list = adverts;
            for (auto& ad : list) StartTask(DownloadImageForAd(ad));
            gotImages = true;
        } else if (!gotImages && !settingUp) {
            // A feed of this run or of the disk serves until it is stale; a stale one also
            // serves while the host is out of reach or in its pause after a failure.
            MoreGamesStore& store = MoreGamesStore::Get();
            const bool online = engine::Engine::Get().app().online();
            const bool ask = online && store.MayAsk();
            if (store.Entries() && (!store.Stale() || !ask)) {
                UseEntries(*store.Entries());
            } else if (ask) {
                settingUp = true;
                EngineLog::Log(std::string("JSON = SETTING UP: ") + Flag(true));
                StartTask(SetUp(filename));
            }
        }
        co_await engine::WaitSeconds(0.5);
    }
}

engine::TimedTask RedMapleMoreGamesManager::SetUp(std::string fileName) {
    BusyFlag busy(lifeHandle(), &settingUp);
    auto request = engine::DownloadRequest::Get(fileName);
    request->SetMaxBytes(HouseAdLimits::kMaxJsonBytes);
    request->Send();
    while (!request->isDone()) {
        ++downloadAttempts;
        EngineLog::Log("JSON: downloadAttempts = " + std::to_string(downloadAttempts));
        if (downloadAttempts > kMaxChecks) {
            request->Abort();
            request.reset();
            engine::Engine::Get().os().ReleaseFreedMemory();
            downloadAttempts = 0;
            EngineLog::Log("JSON canceled");
            MoreGamesStore::Get().Failed();
            co_return;
        }
        co_await engine::WaitSeconds(kCheckSeconds);
    }
    if (!request->error().empty()) {
        EngineLog::Log("JSON ERROR");
        MoreGamesStore::Get().Failed();
        request.reset();
        engine::Engine::Get().os().ReleaseFreedMemory();
        co_return;
    }
    const std::string text = request->text();
    request.reset();
    EngineLog::Log("JSON = " + ForLog(text));
    std::string why;
    auto list = JsonHelper::FromJson<RMHouseAd>(text, &why);
    if (!list) {
        EngineLog::LogError("RedMapleMoreGamesManager: the more-games feed is not used: " + why);
        MoreGamesStore::Get().Failed();
        engine::Engine::Get().os().ReleaseFreedMemory();
        co_return;
    }
    if (list->size() > HouseAdLimits::kMaxTiles) {
        EngineLog::LogWarning("RedMapleMoreGamesManager: the feed lists " +
                              std::to_string(list->size()) + " apps; only the first " +
                              std::to_string(HouseAdLimits::kMaxTiles) + " are shown");
        list->resize(HouseAdLimits::kMaxTiles);
    }
    MoreGamesStore::Get().Fetched(text, *list);
    UseEntries(std::move(*list));
    engine::Engine::Get().os().ReleaseFreedMemory();
}

void RedMapleMoreGamesManager::UseEntries(std::vector<RMHouseAd> entries) {
    m_AdList = std::move(entries);
    BuildTiles();
    gotAds = true;
    EngineLog::Log(std::string("JSON = GotAds: ") + Flag(true));
}

void RedMapleMoreGamesManager::BuildTiles() {
    const std::string own = services::PluginInterface::GetPackageName();
    int k = 0;
    for (std::size_t i = 0; i < m_AdList.size(); ++i) {
        const RMHouseAd& e = m_AdList[i];
        if (e.adurl == own) continue;
        if (showLimited && static_cast<std::int64_t>(i) > AmountToShow) continue;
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
    store.SetBusy(*advert, true);
    struct Release {
        engine::Ref<MoreGamesStore> store;
        BQHouseAdPtr advert;
        ~Release() {
            if (store) store->SetBusy(*advert, false);
        }
    } release{&store, advert};
    const std::string path = store.PicturePath(*advert);
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
        engine::FileSystem* files = &engine::Engine::Get().os().files();
        auto job = OffFrame([files, path] { return DecodeFile(*files, path); });
        auto ready = Ready(job);
        co_await engine::WaitUntil(ready);
        Decoded cached = job->get();
        if (cached.picture) {
            advert->image = cached.picture;
            if (release.store) release.store->Keep(*advert, cached.picture);
            co_return;
        }
    }
    auto request = engine::DownloadRequest::Get(advert->imageURL);
    request->SetMaxBytes(HouseAdLimits::kMaxPictureBytes);
    request->Send();
    co_await request;
    if (request->error().empty()) {
        auto bytes = request->bytes();
        request.reset();
        // Kept as it came, so what is read back obeys the same cap as what was downloaded.
        engine::FileSystem* files = &engine::Engine::Get().os().files();
        auto job = OffFrame([files, bytes = std::move(bytes), path]() mutable {
            return DecodePicture(*files, std::move(bytes), path);
        });
        auto ready = Ready(job);
        co_await engine::WaitUntil(ready);
        Decoded d = job->get();
        if (d.picture) {
            advert->image = d.picture;
            if (release.store) release.store->Keep(*advert, d.picture);
            if (!d.error.empty()) EngineLog::LogError("RedMapleMoreGamesManager: " + d.error);
        } else {
            EngineLog::LogError("Image Download Error: " + ForLog(d.error));
        }
    } else {
        EngineLog::LogError("Image Download Error: " + ForLog(request->error()));
    }
    request.reset();
    engine::Engine::Get().os().ReleaseFreedMemory();
}

}  // namespace promo
