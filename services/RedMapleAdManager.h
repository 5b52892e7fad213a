#pragma once
#include "engine/Component.h"
#include "engine/TimedTask.h"
#include "services/RewardType.h"

namespace services {

// The advert facade: forwards to the mediation adapter, and lets banners, interstitials and
// rewarded videos through only when the advert gate passes. It keeps no state of its own.
class RedMapleAdManager : public engine::Component {
  public:
    void CreateAds();
    bool IsVideoAvailable();
    void LoadVideo();
    engine::TimedTask LoadVideoAfterTime();
    void ShowVideo(RewardType rewardType);
    bool IsInterstitialAvailable();
    void LoadInterstitial();
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    // The player's answer on personalised adverts, passed to the ad-mediation SDK.
    static void SetGDPR(bool isConsentGiven);

  private:
    // The network failed to start once: later failures are not logged again.
    bool setUpFailed_ = false;
};

}  // namespace services
