#pragma once
#include "engine/Ref.h"
#include "services/RewardType.h"
#include "services/Singleton.h"

namespace engine {
class SceneObject;
}

namespace services {

class HeyZapManager;

// Starts rewarded videos and, when the adapter reports one watched, hands out its reward through
// the game manager.
class VideoRewardHelper : public Singleton<VideoRewardHelper> {
  public:
    engine::Ref<engine::SceneObject> videoWatchedObject;
    engine::Ref<engine::SceneObject> videoLoadingScreen;
    float loadScreenDuration = 0;
    bool isLoadingVideo = false;
    RewardType lastVideoRewardType = RewardType::none;
    RewardType lastRequestedVideo = RewardType::none;

    void Start() override;
    void OnDestroy() override;

    void WatchVideo(RewardType rewardType);
    void WatchLastVideoAgain();
    void RetryLastVideoAgain();
    void CloseVideoWatchedBox();
    void VideoIncomplete();
    void VideoWatched();

  private:
    engine::Ref<HeyZapManager> subscribedTo_;
    int subscription_ = 0;
};

}  // namespace services
