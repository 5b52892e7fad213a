#pragma once
#include <string>

#include "engine/Component.h"
#include "services/AdEvent.h"
#include "services/RewardType.h"

namespace services {

// The ad-mediation SDK's banner show options.
struct BannerShowOptions {
    std::string position;
};

// The only link to the ad-mediation SDK: thin fetch, show and availability calls per format. It
// checks nothing itself; the advert facade applies the advert gate.
class HeyZapManager : public engine::Component {
  public:
    AdEvent OnVideoWatched;
    AdEvent OnInterstitialClosed;
    bool HeyZapCreated = false;
    BannerShowOptions bannerOptions;

    void Create();
    bool IsVideoAvailable();
    void ShowVideo(RewardType rewardType);
    void LoadVideo();
    bool IsInterstitialAvailable();
    void ShowInterstitial();
    void LoadInterstitial();
    void ShowBanner();
    void HideBanner();

    // The boundary to the SDK. None is linked yet, so it never has an advert ready and shows
    // nothing: what it would answer, and the requests passed to it, are kept here. Tests stand in
    // for the SDK through this record; game code never sets it.
    struct SdkBoundary {
        bool interstitialReady = false;
        bool videoReady = false;
        int interstitialFetches = 0;
        int videoFetches = 0;
        int interstitialShowRequests = 0;
        int videoShowRequests = 0;
        int bannerShowRequests = 0;
        int bannerHideRequests = 0;
        bool gdprConsent = false;  // personalised adverts allowed
    };
    SdkBoundary sdk;
};

}  // namespace services
