/*
 * Loads and shows rewarded videos through the SDK's shared object and passes its callbacks on as
 * this component's own events. Create reads the key and hands it to SetVideoKey, which takes the
 * shared object, asks for a first video and hooks the handlers. Until then the pointer is null,
 * and loading or showing does nothing. A reward or a dismissal asks for the next video at once, a
 * failed load after a delay.
 */
#include "services/GoogleAdsVideo.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "engine/Ref.h"
#include "services/PluginInterface.h"

namespace services {

using engine::EngineLog;

void GoogleAdsVideo::Create() { SetVideoKey(PluginInterface::GetKey("AdMob/AndroidVideoKey")); }

void GoogleAdsVideo::SetVideoKey(const std::string& key) {
    rewardBasedVideo = &engine::Engine::Get().devices().mobileAds().RewardBasedVideoInstance();
    _videoKey = key;
    RefreshVideoAd();
    // A later call with another key loads with that key but stops here; hooking again would raise
    // each event twice for one video.
    if (_videoHandlesSet) return;
    // The shared object outlives this component; its handlers do nothing once it is gone.
    engine::Ref<GoogleAdsVideo> self(this);
    rewardBasedVideo->OnAdFailedToLoad.Add([self](const std::string& message) {
        if (self) self->NoAdAvailable(message);
    });
    rewardBasedVideo->OnAdRewarded.Add([self](const engine::AdReward& reward) {
        if (self) self->VideoComplete(reward);
    });
    rewardBasedVideo->OnAdOpening.Add([self] {
        if (self) self->VideoShown();
    });
    rewardBasedVideo->OnAdClosed.Add([self] {
        if (self) self->VideoDismissed();
    });
    _videoHandlesSet = true;
}

void GoogleAdsVideo::RefreshVideoAd() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(engine::AdRequest{}, _videoKey);
}

// False also before SetVideoKey has run.
bool GoogleAdsVideo::VideoAvailable() { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void GoogleAdsVideo::ShowVideo() {
    if (rewardBasedVideo) rewardBasedVideo->Show();
}

void GoogleAdsVideo::VideoComplete(const engine::AdReward&) {
    OnVideoWatched.Raise();
    EngineLog::Log("Video Completed");
    RefreshVideoAd();
}

void GoogleAdsVideo::NoAdAvailable(const std::string& message) {
    NoVideoAvailable.Raise();
    EngineLog::Log("Video Ad Failed to Load: " + engine::Printable(message, 300));
    // A retry that fails comes back here and schedules the next, so attempts go on every two
    // seconds or so while loads keep failing.
    Invoke(&GoogleAdsVideo::RefreshVideoAd, kRetryDelay);
}

void GoogleAdsVideo::VideoShown() {
    OnVideoShown.Raise();
    EngineLog::Log("Video Shown");
}

void GoogleAdsVideo::VideoDismissed() {
    OnVideoDismissed.Raise();
    EngineLog::Log("Video Dismissed");
    RefreshVideoAd();
}

}  // namespace services
