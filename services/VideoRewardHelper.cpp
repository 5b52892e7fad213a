/*
 * Asks for a rewarded video and pays for it later, when the adapter's OnVideoWatched event fires.
 * WatchVideo notes the reward at stake in lastVideoRewardType; VideoWatched reads that field, pays
 * through the game manager and sets it back to none, while VideoIncomplete clears it without
 * paying. Start has to run before a report can arrive here, and OnDestroy ends the subscription
 * that Start made.
 */
#include "services/VideoRewardHelper.h"

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "game/GameManager.h"
#include "services/AdvertGate.h"
#include "services/HeyZapManager.h"
#include "services/PluginInterface.h"
#include "services/RedMaple.h"

namespace services {

using engine::EngineLog;

namespace {
bool Online() { return engine::Engine::Get().app().online(); }
}  // namespace

void VideoRewardHelper::Start() {
    HeyZapManager* adapter = PluginInterface::HeyZapInstance();
    // The adapter outlives this scene's helper; the handler is dropped with the helper, and the
    // reference guards against a report arriving in between.
    engine::Ref<VideoRewardHelper> self(this);
    subscription_ = adapter->OnVideoWatched.Add([self] {
        if (self) self->VideoWatched();
    });
    // Kept so that OnDestroy removes the handler from the same adapter it was added to; it is
    // still empty if Start never ran.
    subscribedTo_ = adapter;
}

void VideoRewardHelper::OnDestroy() {
    if (subscribedTo_) subscribedTo_->OnVideoWatched.Remove(subscription_);
}

void VideoRewardHelper::WatchVideo(RewardType rewardType) {
    // Recorded before the checks below, so a request that ends early, offline or with no video
    // ready, can still be repeated by RetryLastVideoAgain.
    lastRequestedVideo = rewardType;
    if (!Online() || !AdvertGate::AdvertsAllowed()) return;
    RedMapleAdManager* facade = RedMaple::RedMapleAdInstance();
    if (!facade->IsVideoAvailable()) {
        EngineLog::Log("Heyzap: Video not READY");
        // Loads for a later try; this request ends here and leaves lastVideoRewardType as it was.
        facade->LoadVideo();
        return;
    }
    EngineLog::Log("Heyzap: Video READY");
    lastVideoRewardType = rewardType;
    EngineLog::Log("Last reward = " + RewardTypeName(rewardType) +
                   " (func: VideoRewardHelper/WatchVideo)");
    PluginInterface::HeyZapInstance()->ShowVideo(rewardType);
}

void VideoRewardHelper::WatchLastVideoAgain() {
    if (Online()) RedMaple::RedMapleAdInstance()->ShowVideo(lastVideoRewardType);
}

void VideoRewardHelper::RetryLastVideoAgain() {
    if (Online()) RedMaple::RedMapleAdInstance()->ShowVideo(lastRequestedVideo);
}

void VideoRewardHelper::CloseVideoWatchedBox() {}

// Nothing is paid for a video that was not watched to the end, and nothing stays pending that a
// later report could pay.
void VideoRewardHelper::VideoIncomplete() {
    isLoadingVideo = false;
    lastVideoRewardType = RewardType::none;
}

void VideoRewardHelper::VideoWatched() {
    game::GameManager* gm = game::GameManager::instance.get();
    switch (lastVideoRewardType) {
        case RewardType::basicRez:
            EngineLog::Log(
                "Last reward = basicRez actually basicRez (func: VideoRewardHelper/VideoWatched)");
            if (gm) gm->RespawnPlayer();
            break;
        case RewardType::basicCoins:
            EngineLog::Log(
                "Last reward = basicCoins actually basicCoins (func: "
                "VideoRewardHelper/VideoWatched)");
            if (gm) gm->EnablePopup();
            break;
        case RewardType::none:
            EngineLog::Log(
                "Last reward = none actually None (func: VideoRewardHelper/VideoWatched)");
            break;
        default:
            break;
    }
    // A second report for the same video finds none here and pays nothing.
    lastVideoRewardType = RewardType::none;
}

}  // namespace services
