#include "services/HeyZapManager.h"

#include "services/VideoRewardHelper.h"

namespace services {

// Starting the SDK and registering its listeners belong with the SDK itself; until it is linked
// nothing is started, and HeyZapCreated stays false rather than claim otherwise.
void HeyZapManager::Create() {}

bool HeyZapManager::IsVideoAvailable() { return sdk.videoReady; }

void HeyZapManager::ShowVideo(RewardType rewardType) {
    VideoRewardHelper::Instance()->lastVideoRewardType = rewardType;
    ++sdk.videoShowRequests;
}

void HeyZapManager::LoadVideo() { ++sdk.videoFetches; }

bool HeyZapManager::IsInterstitialAvailable() { return sdk.interstitialReady; }

void HeyZapManager::ShowInterstitial() { ++sdk.interstitialShowRequests; }

void HeyZapManager::LoadInterstitial() { ++sdk.interstitialFetches; }

void HeyZapManager::ShowBanner() { ++sdk.bannerShowRequests; }

void HeyZapManager::HideBanner() { ++sdk.bannerHideRequests; }

}  // namespace services
