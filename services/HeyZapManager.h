#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ports/AdMediationSdk.h"
#include "services/AdEvent.h"
#include "services/RewardType.h"

namespace services {

class HeyZapNetworkListener;

// The only link to the ad-mediation SDK: starts it, turns its state strings into log lines,
// events and re-fetches, and offers thin fetch, show and availability calls per format. It
// checks nothing itself; the advert facade applies the advert gate.
class HeyZapManager : public engine::Component {
  public:
    static constexpr int kStartFlags = 0;
    // A failed fetch or show is asked for again after this long, so a network that keeps failing
    // is not asked in a tight loop.
    static constexpr double kRefetchDelay = 2.0;

    AdEvent OnVideoWatched;
    AdEvent OnInterstitialClosed;
    bool HeyZapCreated = false;
    engine::BannerShowOptions bannerOptions;

    void Create();
    bool IsVideoAvailable();
    void ShowVideo(RewardType rewardType);
    void LoadVideo();
    bool IsInterstitialAvailable();
    void ShowInterstitial();
    void LoadInterstitial();
    void ShowBanner();
    void HideBanner();
    engine::Vec2 GetBannerSize();
    engine::Rect GetBannerRect();

    // The display listeners' handlers, per format; the tag is not used.
    void InterstitialState(const std::string& state, const std::string& tag);
    void VideoState(const std::string& state, const std::string& tag);
    void IncentivizedState(const std::string& state, const std::string& tag);

    // The one network listener of the process, made by the first Create.
    static std::shared_ptr<HeyZapNetworkListener> NetworkListener() { return networkListener_; }

  private:
    static engine::AdMediationSdk& Sdk();
    void LoadVideoSoon();
    void RefetchVideo();
    // A video that ended unwatched or failed leaves no reward waiting.
    static void DropPendingReward();

    static inline std::shared_ptr<HeyZapNetworkListener> networkListener_;
    bool refetchQueued_ = false;
};

}  // namespace services
