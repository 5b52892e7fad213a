#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/ports/MobileAdsSdk.h"
#include "services/AdEvent.h"

namespace services {

// Rewarded videos straight from the mobile-ads SDK's shared rewarded-video object.
class GoogleAdsVideo : public engine::Component {
  public:
    // A failed load is asked for again after this long rather than at once, so a network that
    // keeps failing is not asked in a tight loop.
    static constexpr double kRetryDelay = 2.0;

    AdEvent OnVideoWatched;
    AdEvent OnVideoShown;
    AdEvent OnVideoDismissed;
    AdEvent NoVideoAvailable;
    engine::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    bool _videoHandlesSet = false;
    std::string _videoKey;

    void Create();
    void SetVideoKey(const std::string& key);
    void RefreshVideoAd();
    bool VideoAvailable();
    void ShowVideo();
    void VideoComplete(const engine::AdReward& reward);
    void NoAdAvailable(const std::string& message);
    void VideoShown();
    void VideoDismissed();
};

}  // namespace services
