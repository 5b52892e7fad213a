/*
 * Keeps the list of house adverts current and hands adverts out by slot. GetXMLFromServer merges
 * the cached feed first and then, when forced or due, starts a task that downloads, checks and
 * stores a new one; both routes leave their text in m_XmlSrc for ParseXmlFile. Update fetches
 * missing pictures and videos one at a time, trying the cache folder before the network and
 * pausing after failures. Slots are built from the advert list when first asked for and kept until
 * a feed download clears them.
 */
#include "promo/BQHouseAdManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/DownloadRequest.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/Printable.h"
#include "engine/ports/BackgroundWork.h"
#include "engine/ports/OperatingSystem.h"
#include "promo/BusyFlag.h"
#include "promo/HouseAdCache.h"
#include "promo/HouseAdFeed.h"
#include "promo/HouseAdLimits.h"
#include "services/PluginInterface.h"

namespace promo {

using engine::EngineLog;

namespace {
engine::FileSystem& Files() { return engine::Engine::Get().os().files(); }

// Ignores case, so "TopFALLBACK" matches. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char can hold.
bool ContainsFallBack(const std::string& s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("fallback") != std::string::npos;
}
}  // namespace

std::string BQHouseAdManager::HouseAdUrls::GetUrlForCurrentPlatform() {
    return services::PluginInterface::GetKey("HouseAds/AndroidLink");
}

// Writes the month first, in the form ParseLocalTime reads back: 7 March 2024, five past nine,
// becomes "03/07/2024 09:05:00". Fractions of a second are floored away.
std::string BQHouseAdManager::FormatLocalTime(engine::LocalTime t) {
    using namespace std::chrono;
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{floor<seconds>(t - day)};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d",
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return buf;
}

std::optional<engine::LocalTime> BQHouseAdManager::ParseLocalTime(const std::string& text) {
    using namespace std::chrono;
    unsigned mo = 0, d = 0;
    int y = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n stores how many characters were consumed and does not count towards the 6 fields.
    // Comparing it with the length refuses trailing text: "03/07/2024 09:05:00x" consumes 19 of 20
    // characters.
    if (std::sscanf(text.c_str(), "%2u/%2u/%4d %2d:%2d:%2d%n", &mo, &d, &y, &h, &mi, &s, &used) !=
            6 ||
        static_cast<std::size_t>(used) != text.size())
        return std::nullopt;
    const year_month_day ymd{year{y}, month{mo}, day{d}};
    // The field widths alone would let through 02/30 or hour 99, so the date and each part of the
    // time are tested before they are combined.
    if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return engine::LocalTime{local_days{ymd}.time_since_epoch() + hours{h} + minutes{mi} +
                             seconds{s}};
}

BQHouseAdManager::BQHouseAdManager() = default;
BQHouseAdManager::~BQHouseAdManager() = default;

// Creates the cache on first use and replaces it when cachePath has changed. Work that outlasts
// the call should hold a copy of cache_, as the download tasks do, because a replacement ends this
// manager's share in the old one.
HouseAdCache& BQHouseAdManager::Cache() {
    if (!cachePath) cachePath = engine::Engine::Get().dataDir() + "/HouseAds/";
    if (!cache_ || cache_->folder() != *cachePath) {
        cache_ = std::make_shared<HouseAdCache>(Files(), *cachePath);
        // Writes a killed game left half done are cleared once, when the folder is first used.
        cache_->RemoveLeftovers();
    }
    return *cache_;
}

// The cached feed is loaded first, so there can be adverts to show while the download runs.
// Forcing skips the age test and the address test; an empty address is then refused in
// DownloadXML.
void BQHouseAdManager::GetXMLFromServer(bool force) {
    LoadXmlFromCache();
    if (force || (RequiresXmlUpdate() && !HouseAdUrls::GetUrlForCurrentPlatform().empty()))
        StartTask(DownloadXmlFromServer());
}

void BQHouseAdManager::LoadXmlFromCache() {
    HouseAdCache& cache = Cache();
    cacheRead_ = true;
    xmlCacheFilePath = cache.feedPath();
    std::string why;
    // A missing result with an empty reason is not logged as an error. In both failing cases
    // m_XmlSrc keeps the text it had, so the empty test below stops only when no feed has been
    // held at all.
    if (auto text = cache.ReadFeed(why))
        m_XmlSrc = std::move(*text);
    else if (!why.empty())
        EngineLog::LogError("BQHouseAdManager: the cached feed " + xmlCacheFilePath +
                            " is not read: " + why);
    if (m_XmlSrc.empty()) {
        EngineLog::Log("BQHouseAdManager: XML Cache Not Found");
        return;
    }
    EngineLog::Log("XML = \n" + engine::Printable(m_XmlSrc));
    ParseXmlFile();
    AdvertDataUpdated();
    if (!m_AdvertList) return;
    auto adverts = *m_AdvertList;  // a listener may change the list
    for (auto& ad : adverts) {
        ad->image = GetLocalImage(cache.PicturePath(*ad));
        AdvertImageDownloaded(ad->slotId);
    }
}

bool BQHouseAdManager::RequiresXmlUpdate() {
    std::string stored = engine::Engine::Get().prefs().GetString("TimeOfLastAdvertUpdate", "");
    if (stored.empty()) return true;
    auto then = ParseLocalTime(stored);
    if (!then) return true;  // written under another form, or damaged
    // Counted as a fraction, so 90 seconds is 1.5 minutes. Setting the clock back an hour just
    // after a download gives about -60, which the next test treats as due.
    const double minutes =
        std::chrono::duration<double, std::ratio<60>>(engine::Engine::Get().os().LocalNow() - *then)
            .count();
    if (minutes < 0) return true;  // a time in the future proves nothing about freshness
    return minutes >= MINUTES_BEFORE_XML_REFRESH;
}

BQHouseAdPtr BQHouseAdManager::GetAdFromCurrentNode(const pugi::xml_node& reader) {
    return HouseAdFeed::FromNode(reader);
}

// Merges the adverts of m_XmlSrc into the list. A malformed feed, or one with no adverts, returns
// before the list is touched.
void BQHouseAdManager::ParseXmlFile() {
    // A downloaded feed was parsed when it was checked, and is not parsed again.
    HouseAdFeed::Parsed parsed;
    // The stored parse is used only when its text equals m_XmlSrc, so a result left from another
    // text cannot be merged by mistake.
    if (checked_ && checked_->first == m_XmlSrc)
        parsed = std::move(checked_->second);
    else
        parsed = HouseAdFeed::Parse(m_XmlSrc, HouseAdLimits::kMaxAdverts);
    // Dropped in either case: it has been moved from, or it belongs to a different text.
    checked_.reset();
    if (!parsed.wellFormed) {
        EngineLog::LogError("BQHouseAdManager: the advert XML is not well-formed: " + parsed.error);
        return;
    }
    if (parsed.dropped > 0)
        EngineLog::LogWarning("BQHouseAdManager: the feed holds more than " +
                              std::to_string(HouseAdLimits::kMaxAdverts) + " adverts; " +
                              std::to_string(parsed.dropped) + " were dropped");
    if (parsed.adverts.empty()) return;
    // The list comes into being with the first advert; Update and GetAdvertAtSlot take its absence
    // as nothing loaded.
    if (!m_AdvertList) m_AdvertList.emplace();
    HouseAdFeed::Merge(*m_AdvertList, parsed.adverts);
}

// Decides whether a downloaded text may replace the current feed. Each refusal fills in why and
// leaves the stored state alone; acceptance keeps the parse in checked_, so the work is not
// repeated.
bool BQHouseAdManager::Usable(const std::string& text, std::string& why) {
    if (text.empty()) {
        why = "the reply is empty";
        return false;
    }
    auto parsed = HouseAdFeed::Parse(text, HouseAdLimits::kMaxAdverts);
    if (!parsed.wellFormed) {
        why = "not well-formed XML: " + parsed.error;
        return false;
    }
    if (parsed.adverts.empty()) {
        why = "it holds no advert";
        return false;
    }
    checked_.emplace(text, std::move(parsed));  // merged by the next ParseXmlFile
    return true;
}

std::shared_ptr<engine::PictureAsset> BQHouseAdManager::GetLocalImage(const std::string& path) {
    // Read and decoded only when a display shows it; a file that does not decode then is
    // reported by the picture scan and fetched again.
    return Cache().Picture(path);
}

// Sorts a failed picture by its source. One with a name is treated as a cache file: the cache is
// barred for this advert and the network can be tried without a new pause. One without a name
// counts as a failed download and waits.
bool BQHouseAdManager::ForgetFailedPicture(const BQHouseAdPtr& ad) {
    if (!ad->image || !ad->image->failed()) return false;
    if (!ad->image->name().empty()) {
        EngineLog::LogError("BQHouseAdManager.GetLocalImage() - Error loading image: " +
                            engine::Printable(ad->image->name(), 300));
        StateOf(ad).cacheRefused = true;
    } else {
        EngineLog::LogError("Image Download error: the picture does not decode: " +
                            engine::Printable(ad->image->error()));
        NoteFailure(ad);
    }
    // Without an image, Update sees the advert as still to be fetched.
    ad->image = nullptr;
    return true;
}

engine::TimedTask BQHouseAdManager::DownloadXmlFromServer() {
    // A second call while one is running ends here, so two downloads never write m_XmlSrc in turn.
    if (m_IsDownloadingNewXML) co_return;
    m_IsDownloadingNewXML = true;
    BusyFlag busy(lifeHandle(), &m_IsDownloadingNewXML);
    co_await engine::WaitSeconds(2.0);
    const std::string base = HouseAdUrls::GetUrlForCurrentPlatform();
    EngineLog::Log("HouseAdUrls.GetUrlForCurrentPlatform() = " + engine::Printable(base, 300));
    co_await StartTask(DownloadXML(base + "/true"));
    EngineLog::Log("XML = " + engine::Printable(m_XmlSrc));
    // After a failed download m_XmlSrc still holds the previous feed, which is then merged again;
    // the error is for the case where there is no text at all.
    if (!m_XmlSrc.empty())
        ParseXmlFile();
    else
        EngineLog::LogError(
            "Advert XML source was empty! From link: " + engine::Printable(base, 300) + "/true");
    if (!m_AdSlots) m_AdSlots.emplace();
    // The built slots reflect the list before the merge. Emptying them makes GetAdsWithSlotID
    // build each again on its next request.
    m_AdSlots->clear();
    // Cleared before the event, so a handler that reads the flag sees the download as over.
    m_IsDownloadingNewXML = false;
    OnAdsFetched.Raise();
}

// Fetches the feed and takes it over only if Usable accepts it. The address is passed by value
// because the coroutine still needs it after suspending, when a caller's string may be gone.
engine::TimedTask BQHouseAdManager::DownloadXML(std::string xmlURL) {
    // The caller appends "/true", so an unset address arrives as just that.
    if (xmlURL.empty() || xmlURL == "/true") {
        EngineLog::LogError("BQHouseAdManager: Xml download string was empty");
        co_return;
    }
    auto request = engine::DownloadRequest::Get(xmlURL);
    request->SetMaxBytes(HouseAdLimits::kMaxFeedBytes);
    request->Send();
    co_await request;
    if (!request->error().empty()) {
        EngineLog::LogError("Xml Download Error(" + engine::Printable(xmlURL, 300) +
                            "): " + engine::Printable(request->error()));
    } else {
        std::string text = HouseAdFeed::DecodeAscii(request->bytes());
        std::string why;
        if (!Usable(text, why)) {
            // The last good feed stays: cache file, stored time and text, and the downloaded flag.
            EngineLog::LogError("BQHouseAdManager: the feed from " +
                                engine::Printable(xmlURL, 300) +
                                " is not used: " + engine::Printable(why));
        } else {
            m_XmlSrc = text;
            for (auto& [name, value] : request->responseHeaders())
                if (name == "IP_COUNTRY") m_CountryCode = value.substr(0, 16);
            downloaded = true;
            auto& prefs = engine::Engine::Get().prefs();
            // The time is stored only for an accepted feed, so a failed or refused download does
            // not put off the next attempt.
            prefs.SetString("TimeOfLastAdvertUpdate",
                            FormatLocalTime(engine::Engine::Get().os().LocalNow()));
            prefs.Save();
            EngineLog::Log("BQHouseAdManager xml = " + engine::Printable(text));
            prefs.SetString("HOUSEADXML", text);
            std::string writeError;
            // A failed write is logged and the run goes on with the new text in m_XmlSrc.
            if (!Cache().WriteFeed(text, writeError))
                EngineLog::LogError("BQHouseAdManager: " + engine::Printable(writeError));
            AdvertDataUpdated();
        }
    }
    request.reset();
}

// Doubles from 2 seconds: failures 1, 2 and 3 give 2, 4 and 8, the eighth gives 256, and from the
// ninth 512 is cut to 300. Capping the exponent at 8 keeps the shift in range however long the
// failures go on. The count must be at least 1, as 0 would shift by a negative amount.
double BQHouseAdManager::RetryPause(int failures) {
    return std::min(300.0, 2.0 * static_cast<double>(1 << std::min(failures - 1, 8)));
}

// States are keyed by address, and a new advert can be allocated where a freed one was. The weak
// pointer tells them apart: if it does not lead to this advert, the state starts afresh instead of
// passing on old failures. A newly made entry is bound the same way.
BQHouseAdManager::FetchState& BQHouseAdManager::StateOf(const BQHouseAdPtr& ad) {
    auto& s = fetch_[ad.get()];
    if (s.advert.lock() != ad) s = FetchState{ad};
    return s;
}

void BQHouseAdManager::NoteFailure(const BQHouseAdPtr& ad) {
    auto& s = StateOf(ad);
    // Counted before the pause is computed, which keeps RetryPause's argument at 1 or more. A
    // second failure at time 100 sets the next try to 104.
    ++s.failures;
    s.nextTry = engine::Engine::Get().time() + RetryPause(s.failures);
}

// Starts at most one fetch per pass, and none while the feed or another file is downloading. An
// advert that is waiting is passed over, so it does not hold up those after it.
void BQHouseAdManager::Update() {
    if (m_IsDownloadingNewXML || m_IsDownloadingImage || !m_AdvertList) return;
    const double now = engine::Engine::Get().time();
    for (auto& ad : *m_AdvertList) {
        ForgetFailedPicture(ad);
        if (!ad->active || ad->image) continue;
        auto it = fetch_.find(ad.get());
        // Looks up without creating an entry. A state left by another advert at the same address
        // is ignored, as in StateOf.
        if (it != fetch_.end() && it->second.advert.lock() == ad) {
            const FetchState& s = it->second;
            // A cached video leaves image null, so without videoCached it would be picked again on
            // every pass. noFile marks a video with nowhere to be stored, which a retry would not
            // change.
            if (s.videoCached || s.noFile || s.nextTry > now) continue;
        }
        StartTask(DownloadImageForAdvert(ad));
        break;
    }
}

// Tries the cache, then the network. The advert is held by shared pointer, so it stays alive
// across the waits even if the list lets go of it.
engine::TimedTask BQHouseAdManager::DownloadImageForAdvert(BQHouseAdPtr advert) {
    if (m_IsDownloadingImage || !advert->active || advert->image) co_return;
    m_IsDownloadingImage = true;
    BusyFlag busy(lifeHandle(), &m_IsDownloadingImage);
    // Cache() is called for its effect of bringing cache_ up to date; the copy then keeps that
    // cache alive for the background job, even if cachePath changes meanwhile.
    std::shared_ptr<HouseAdCache> cache = (Cache(), cache_);
    std::string savePath = cache->PathFor(*advert);
    if (advert->IsVideo()) {
        if (savePath.empty()) {
            StateOf(advert).noFile = true;
            EngineLog::LogWarning(
                "BQHouseAdManager: a video advert without a slot id has no file; it is not "
                "fetched");
            co_return;
        }
        advert->videoClipPath = savePath;
        // A cached file is kept only while it is still a video (an older copy may have kept an
        // error page); reading it stays off the frame.
        auto result = std::make_shared<std::pair<bool, std::string>>();
        // Both results live on the heap and are captured by value, so the posted callbacks have
        // somewhere to write even if this task's frame is gone.
        auto checked = std::make_shared<bool>(false);
        engine::Engine::Get().work().Post(
            [cache, savePath, result] {
                result->first = cache->CheckVideo(savePath, result->second);
            },
            [checked] { *checked = true; });
        auto ready = [checked] { return *checked; };
        co_await engine::WaitUntil(ready);
        if (result->first) {
            StateOf(advert).videoCached = true;
            advert->videoReady = true;
            co_return;
        }
        // An empty reason is passed over without a warning; in both cases the video is downloaded
        // below.
        if (!result->second.empty())
            EngineLog::LogWarning("BQHouseAdManager: the cached video " +
                                  engine::Printable(savePath, 300) +
                                  " is not used: " + result->second);
    } else if (!savePath.empty() && !StateOf(advert).cacheRefused) {
        // Reached only while the cache is not barred. Without that condition, a file that
        // ForgetFailedPicture had rejected would be picked up again instead of being downloaded.
        advert->image = GetLocalImage(savePath);
        if (advert->image) co_return;
    }
    // Awaited, not just started, so m_IsDownloadingImage stays set until the download and the
    // storing are done.
    co_await StartTask(DownloadImageToAdvert(advert, savePath));
}

// Downloads one file, has the cache check and store it in the background, then attaches the result
// to the advert. It does not test the busy flag itself; DownloadImageForAdvert holds it.
engine::TimedTask BQHouseAdManager::DownloadImageToAdvert(BQHouseAdPtr advert,
                                                          std::string savePath) {
    const bool video = advert->IsVideo();
    auto request = engine::DownloadRequest::Get(advert->imageURL);
    request->SetMaxBytes(video ? HouseAdLimits::kMaxVideoBytes : HouseAdLimits::kMaxPictureBytes);
    request->Send();
    co_await request;
    if (!request->error().empty()) {
        EngineLog::LogError("Image Download error: " + engine::Printable(request->error()));
        NoteFailure(advert);
    } else {
        // Decoding, encoding and writing stay off the frame.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(request->bytes());
        request.reset();
        engine::Engine::Get().os().ReleaseFreedMemory();
        auto s = std::make_shared<HouseAdCache::Stored>();
        auto finished = std::make_shared<bool>(false);
        std::shared_ptr<HouseAdCache> cache = (Cache(), cache_);
        engine::Engine::Get().work().Post(
            [cache, bytes, savePath, video, s] { *s = cache->Store(*bytes, savePath, video); },
            [finished] { *finished = true; });
        auto ready = [finished] { return *finished; };
        co_await engine::WaitUntil(ready);
        // A decode error means the content is unusable, so nothing is attached. A write error,
        // handled further down, means good content that could not be saved.
        if (!s->decodeError.empty()) {
            EngineLog::LogError("Image Download error: " + engine::Printable(s->decodeError));
            NoteFailure(advert);
        } else {
            if (!video) {
                // Shown from the file just stored; without one, from the downloaded bytes.
                advert->image = s->written ? GetLocalImage(savePath) : nullptr;
                // Covers a picture that was not written or could not be taken from the cache, so a
                // full disk does not keep it off the screen.
                if (!advert->image) advert->image = engine::PictureAsset::FromBytes(*bytes);
                StateOf(advert).cacheRefused = false;
            }
            if (!s->writeError.empty()) {
                EngineLog::LogError("BQHouseAdManager: " + engine::Printable(s->writeError));
                // A video is played from its file, so a failed write counts as a failed fetch and
                // is retried after a pause. A picture can be shown from memory and needs no retry.
                if (video) NoteFailure(advert);
            } else if (video) {
                StateOf(advert).videoCached = true;
                advert->videoReady = s->written;
            }
            AdvertImageDownloaded(advert->slotId);
        }
    }
    request.reset();
    engine::Engine::Get().os().ReleaseFreedMemory();
}

// The slot pointer is never null, so it is used directly. The advert may be, and BQAdRenderer
// tests for that.
BQHouseAdPtr BQHouseAdManager::GetAdFromSlot(const std::string& slot, AdvertType adType) {
    return GetAdsWithSlotID(slot)->GetNextAdvert(adType);
}

std::shared_ptr<BQHouseAdSlot> BQHouseAdManager::GetAdsWithSlotID(const std::string& slot) {
    auto s = std::make_shared<BQHouseAdSlot>();
    s->Name = slot;
    // The first query of a run builds its slot from the adverts already loaded (the cache), so
    // displays shown before the first download ends have something to show.
    if (!m_AdSlots) m_AdSlots.emplace();
    // Handing back the same slot object lets successive calls work on one rotation instead of
    // starting a new one each time.
    for (auto& cached : *m_AdSlots)
        if (cached->Name == slot) return cached;
    if (m_AdvertList) {
        const bool fallbackSlot = ContainsFallBack(slot);
        for (auto& ad : *m_AdvertList) {
            // Matches by substring: slot "Top" takes adverts for "Top" and "TopRight".
            // "TopFallBack" contains it too, so the next line leaves such adverts out unless the
            // slot asked for is itself a fallback.
            if (ad->slotId.find(slot) == std::string::npos) continue;
            if (!fallbackSlot && ContainsFallBack(ad->slotId)) continue;
            if (ad->defaultAd) {
                // Kept apart from the adverts added below; if several are marked default, the last
                // in the list stays.
                s->DefaultAdvert = ad;
                continue;
            }
            s->AddAdvert(ad);
        }
    }
    s->Reverse();
    // Stored even when nothing matched, so an empty slot stays empty for later requests until a
    // feed download clears the slots.
    m_AdSlots->push_back(s);
    return s;
}

// Returns the first advert in list order whose slot id contains the text, without rotation and
// without setting fallback adverts apart. With allowNullImage false, a match that has no picture
// yet gives null, and later matches are not tried.
BQHouseAdPtr BQHouseAdManager::GetAdvertAtSlot(const std::string& slot, bool allowNullImage) {
    if (!m_AdvertList) return nullptr;
    auto it = std::find_if(m_AdvertList->begin(), m_AdvertList->end(), [&](const BQHouseAdPtr& a) {
        return a->slotId.find(slot) != std::string::npos;
    });
    if (it == m_AdvertList->end()) {
        EngineLog::Log("BQHouseManager: Failed to find a matching BQHouseAd slot for Id '" + slot +
                       "'.");
        return nullptr;
    }
    if (!allowNullImage && !(*it)->image) {
        EngineLog::Log("BQHouseAdManager: BQHouseAd slot found for id '" + slot +
                       "' but no image has downloaded yet.");
        return nullptr;
    }
    return *it;
}

}  // namespace promo
