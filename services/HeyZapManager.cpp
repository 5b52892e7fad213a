/*
 * Starts the mediation SDK, registers listeners with it and passes fetch, show and banner calls on
 * to it. The display listeners bring state strings back to one handler per format, which logs
 * them, raises events, queues a delayed fetch or drops a waiting reward. ShowVideo stores the
 * reward type in the shared reward helper, where it waits for the result of the incentivized
 * video. Create must run first, as it starts the SDK and connects the handlers.
 */
#include "services/HeyZapManager.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "services/HeyZapDisplayListener.h"
#include "services/HeyZapNetworkListener.h"
#include "services/PluginInterface.h"
#include "services/VideoRewardHelper.h"

namespace services {

using engine::AdFormat;
using engine::EngineLog;

engine::AdMediationSdk& HeyZapManager::Sdk() { return engine::Engine::Get().devices().mediation(); }

void HeyZapManager::Create() {
    // The publisher id is a setting of the build, kept with the other advert keys.
    const std::string publisherId = PluginInterface::GetKey("Heyzap/PublisherId");
    EngineLog::Log("Creating HeyZap!");
    Sdk().Start(publisherId, kStartFlags);
    EngineLog::Log("Created HeyZap!");
    // The listener is static, so a second manager or a repeated Create registers the same object
    // again.
    if (!networkListener_) networkListener_ = std::make_shared<HeyZapNetworkListener>();
    Sdk().SetNetworkListener(networkListener_);
    bannerOptions.position = "bottom";
    // Each registration replaces the format's earlier one, so starting again adds no handlers.
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Video, AdFormat::Incentivized})
        Sdk().SetDisplayListener(f, std::make_shared<HeyZapDisplayListener>(this, f));
    HeyZapCreated = true;
}

// In this call, ShowVideo and LoadVideo, a video means the incentivized format, not
// AdFormat::Video.
bool HeyZapManager::IsVideoAvailable() { return Sdk().IsAvailable(AdFormat::Incentivized); }

void HeyZapManager::ShowVideo(RewardType rewardType) {
    // Set before the show call, so the type is already in place when a result state arrives.
    VideoRewardHelper::Instance()->lastVideoRewardType = rewardType;
    Sdk().Show(AdFormat::Incentivized);
}

void HeyZapManager::LoadVideo() { Sdk().Fetch(AdFormat::Incentivized); }

bool HeyZapManager::IsInterstitialAvailable() { return Sdk().IsAvailable(AdFormat::Interstitial); }

void HeyZapManager::ShowInterstitial() { Sdk().Show(AdFormat::Interstitial); }

void HeyZapManager::LoadInterstitial() { Sdk().Fetch(AdFormat::Interstitial); }

void HeyZapManager::ShowBanner() { Sdk().ShowBanner(bannerOptions); }

void HeyZapManager::HideBanner() { Sdk().HideBanner(); }

engine::Vec2 HeyZapManager::GetBannerSize() {
    engine::Rect r = GetBannerRect();
    return {r.width, r.height};
}

engine::Rect HeyZapManager::GetBannerRect() {
    // The SDK writes the dimensions into this rectangle by reference; GetBannerSize keeps only
    // width and height.
    engine::Rect r;
    Sdk().GetBannerDimensions(r);
    return r;
}

void HeyZapManager::LoadVideoSoon() {
    // Failures that arrive while a fetch is waiting share it: a second one a second after the
    // first adds no further call.
    if (refetchQueued_) return;
    refetchQueued_ = true;
    Invoke(&HeyZapManager::RefetchVideo, kRefetchDelay);
}

void HeyZapManager::RefetchVideo() {
    // Cleared before the fetch, so a failure reported during LoadVideo can queue the next attempt.
    refetchQueued_ = false;
    LoadVideo();
}

void HeyZapManager::DropPendingReward() {
    // The helper is read through its instance pointer, and when that is null there is no reward to
    // drop.
    if (VideoRewardHelper* helper = VideoRewardHelper::instance.get()) helper->VideoIncomplete();
}

void HeyZapManager::InterstitialState(const std::string& state, const std::string&) {
    // Logged before the comparison, so states without a branch show up in the log too. Only "hide"
    // raises an event.
    EngineLog::Log("heyzap Interstitial state: '" + state + "'");
    if (state == "show") {
        EngineLog::Log("Heyzap: Interstitial Show");
    } else if (state == "hide") {
        OnInterstitialClosed.Raise();
    } else if (state == "failed") {
        EngineLog::Log("Heyzap: Interstitial failed to show: showing hosue ad instead");
    }
}

void HeyZapManager::VideoState(const std::string& state, const std::string&) {
    if (state == "show") {
        EngineLog::Log("Heyzap: Video Show");
    } else if (state == "fetch_failed") {
        LoadVideoSoon();
        EngineLog::Log("Heyzap: Video failed to fetch, loading new.");
    } else if (state == "hide") {
        // For this format the end of the display counts as watched, since no separate result state
        // is handled here.
        EngineLog::Log("Heyzap: Video ad watch complete");
        OnVideoWatched.Raise();
    } else if (state == "failed") {
        LoadVideoSoon();
    }
}

// The result states, not the closing of the video, decide about the reward. A complete result
// raises OnVideoWatched and leaves the stored reward type alone; a failed or incomplete one drops
// the reward and raises nothing here.
void HeyZapManager::IncentivizedState(const std::string& state, const std::string&) {
    if (state == "show") {
        EngineLog::Log("Heyzap: Incentivized Show");
    } else if (state == "failed") {
        EngineLog::Log("Heyzap: Incentivized failed to show");
        DropPendingReward();
    } else if (state == "incentivized_result_complete") {
        EngineLog::Log("Heyzap: Incentivized Video ad watch complete");
        OnVideoWatched.Raise();
    } else if (state == "incentivized_result_incomplete") {
        EngineLog::Log("Heyzap: Incentivized Video ad watch incomplete");
        DropPendingReward();
    }
}

}  // namespace services
