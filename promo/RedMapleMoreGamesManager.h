#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Template.h"
#include "promo/BQHouseAd.h"
#include "promo/RMHouseAd.h"

namespace promo {

// The more-games panel: fetches the publisher's JSON list of apps, builds a tile per app (this
// app left out) in two columns under adParent and fetches the tile pictures. The feed and the
// pictures are kept for the run and on disk (MoreGamesStore), so a new scene asks again only a
// stale feed and a picture never seen.
class RedMapleMoreGamesManager : public engine::Component {
  public:
    // A request still running after this many checks, kCheckSeconds apart, is cancelled.
    static constexpr int kMaxChecks = 10;
    static constexpr double kCheckSeconds = 0.5;

    engine::Ref<engine::SceneObject> Panel;
    std::string packageName = "com.skypaw.towerdrop";
    engine::Template houseAdPrefab;
    engine::Template houseAdPrefabNew;
    std::vector<BQHouseAdPtr> adverts;
    engine::Ref<engine::SceneObject> adParent;
    engine::Ref<engine::Button> Back;
    engine::Ref<engine::ScrollView> scroll;
    bool showLimited = false;
    std::int32_t AmountToShow = 0;
    engine::Template MoreGamesAd;
    std::vector<RMHouseAd> m_AdList;
    std::vector<RMHouseAd> tempAdList;
    std::int32_t numberOfGames = 0;
    engine::Ref<engine::SceneObject> houseAd;
    float adPosX = 0;
    float adPosY = 0;
    float lastY = 90;
    bool gotAds = false;
    bool gotImages = false;
    bool downloadedJson = false;
    bool settingUp = false;
    std::int32_t downloadAttempts = 0;

    // The feed address: the publisher's advert host + "/ad/68.json".
    static std::string FeedAddress();

    void Awake() override;
    void Start() override;
    void Show();
    void OpenMoreGames();
    void BackButtonOnClick();

    engine::TimedTask PeriodicallyTryGettingJSON(std::string filename);
    engine::TimedTask SetUp(std::string fileName);
    engine::TimedTask DownloadImageForAd(BQHouseAdPtr advert);

  private:
    // Builds the tiles of a feed (fetched now or kept from earlier) and ends the feed requests.
    void UseEntries(std::vector<RMHouseAd> entries);
    void BuildTiles();
    // A failed fetch of the feed: the store makes the next wait longer, and only the first of a
    // run of failures is logged, so a broken feed does not fill the log at each retry.
    void FeedFailed(const std::string& why, bool isError);
};

}  // namespace promo
