#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/ports/OperatingSystem.h"
#include "promo/BQHouseAd.h"
#include "promo/BQHouseAdSlot.h"
#include "promo/HouseAdFeed.h"
#include "promo/Notification.h"

namespace promo {

using EventAdData = Notification<>;
using EventAdImage = Notification<const std::string&>;

// Downloads the house-advert feed, keeps its adverts in one list, caches the feed and every
// advert's picture or video under HouseAds/ in the data folder and fetches missing pictures one
// at a time. Reached through the registry's house-advert getter.
class HouseAdCache;

class BQHouseAdManager : public engine::Component {
  public:
    BQHouseAdManager();
    ~BQHouseAdManager() override;

    struct HouseAdUrls {
        static std::string GetUrlForCurrentPlatform();  // "HouseAds/AndroidLink"
    };

    Notification<> OnAdsFetched;  // at the end of every feed fetch
    EventAdData advertDataUpdated;
    EventAdImage advertImageDownloaded;
    static constexpr int MINUTES_BEFORE_XML_REFRESH = 60;
    std::optional<std::vector<BQHouseAdPtr>> m_AdvertList;
    std::string m_XmlSrc;
    bool m_IsDownloadingNewXML = false;
    bool m_IsDownloadingImage = false;
    std::optional<std::string> cachePath;
    BQHouseAdPtr m_CurrentAdvert, m_CurrentFullscreenAdvert;
    std::optional<std::vector<std::shared_ptr<BQHouseAdSlot>>> m_AdSlots;
    std::string xmlCacheFilePath;
    bool downloaded = false;
    std::string m_CountryCode = "XX";

    // The stored form of a local time ("12/23/2026 21:05:09"), and its reading; nothing for text
    // that does not name a real moment in that form.
    static std::string FormatLocalTime(engine::LocalTime t);
    static std::optional<engine::LocalTime> ParseLocalTime(const std::string& text);

    virtual void AdvertDataUpdated() { advertDataUpdated.Raise(); }
    virtual void AdvertImageDownloaded(const std::string& slotId) {
        advertImageDownloaded.Raise(slotId);
    }

    void GetXMLFromServer(bool force);
    void LoadXmlFromCache();
    // LoadXmlFromCache has run in this process.
    bool cacheRead() const { return cacheRead_; }
    bool RequiresXmlUpdate();
    void ParseXmlFile();
    static BQHouseAdPtr GetAdFromCurrentNode(const pugi::xml_node& reader);
    // The cached picture at path, to be decoded when shown; null when there is no such file.
    std::shared_ptr<engine::PictureAsset> GetLocalImage(const std::string& path);

    engine::TimedTask DownloadXmlFromServer();
    engine::TimedTask DownloadXML(std::string xmlURL);
    engine::TimedTask DownloadImageForAdvert(BQHouseAdPtr advert);
    engine::TimedTask DownloadImageToAdvert(BQHouseAdPtr advert, std::string savePath);

    void Update() override;  // the picture scan

    // Slot queries.
    BQHouseAdPtr GetAdFromSlot(const std::string& slot, AdvertType adType);
    std::shared_ptr<BQHouseAdSlot> GetAdsWithSlotID(const std::string& slot);
    BQHouseAdPtr GetAdvertAtSlot(const std::string& slot, bool allowNullImage = false);

    // Seconds the scan waits before it fetches an advert again after its n-th failure.
    static double RetryPause(int failures);

  private:
    struct FetchState {
        std::weak_ptr<BQHouseAd> advert;
        int failures = 0;
        double nextTry = 0;
        bool videoCached = false;
        bool noFile = false;        // a video advert without a slot id has nowhere to go
        bool cacheRefused = false;  // its cached picture did not decode: download it again
    };
    FetchState& StateOf(const BQHouseAdPtr& ad);
    void NoteFailure(const BQHouseAdPtr& ad);
    // A picture that turned out not to decode when shown is logged and let go, so the scan
    // fetches it again; true when it did so.
    bool ForgetFailedPicture(const BQHouseAdPtr& ad);
    // The cache folder's files, for cachePath (set on first use).
    HouseAdCache& Cache();
    // A downloaded feed worth keeping: well-formed and holding at least one advert. Its parse is
    // kept for the merge that follows.
    bool Usable(const std::string& text, std::string& why);

    std::unordered_map<const BQHouseAd*, FetchState> fetch_;
    std::shared_ptr<HouseAdCache> cache_;  // shared with the worker threads' jobs
    bool cacheRead_ = false;
    std::optional<std::pair<std::string, HouseAdFeed::Parsed>> checked_;
};

}  // namespace promo
