#include "services/RedMapleAdManager.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ports/AdMediationSdk.h"
#include "services/AdvertGate.h"
#include "services/HeyZapManager.h"
#include "services/PluginInterface.h"
#include "services/VideoRewardHelper.h"

namespace services {

using engine::EngineLog;

void RedMapleAdManager::CreateAds() {
    EngineLog::Log("Heyzap: Video --- Set Up Ads");
    // A network that cannot start (a key missing from the configuration) leaves adverts off; it
    // must not take the caller down with it, and every set-up after the first fails the same way.
    try {
        PluginInterface::HeyZapInstance()->Create();
    } catch (const std::exception& e) {
        if (!setUpFailed_)
            EngineLog::LogError(std::string("Heyzap: the advert network is not started, adverts "
                                            "stay off: ") +
                                e.what());
        setUpFailed_ = true;
        return;
    }
    // A network set up again must not fall back to personalised adverts for a player who
    // refused them in an earlier run: the stored answer goes with every set-up. A player never
    // asked (outside the consent region) has no answer, and the network keeps its own default.
    if (AdvertGate::hasPickedConsent()) SetGDPR(AdvertGate::personalisedAdsAllowed());
}

void RedMapleAdManager::SetGDPR(bool isConsentGiven) {
    engine::Engine::Get().devices().mediation().SetConsent(isConsentGiven);
}

bool RedMapleAdManager::IsVideoAvailable() {
    return PluginInterface::HeyZapInstance()->IsVideoAvailable();
}

void RedMapleAdManager::LoadVideo() { PluginInterface::HeyZapInstance()->LoadVideo(); }

engine::TimedTask RedMapleAdManager::LoadVideoAfterTime() {
    co_await engine::WaitSeconds(5);
    LoadVideo();
}

void RedMapleAdManager::ShowVideo(RewardType rewardType) {
    if (!AdvertGate::AdvertsAllowed()) return;
    if (!IsVideoAvailable()) {
        EngineLog::Log("Heyzap: Video not READY");
        LoadVideo();
        return;
    }
    EngineLog::Log("Heyzap: Video READY");
    VideoRewardHelper::Instance()->lastVideoRewardType = rewardType;
    EngineLog::Log("Last reward = " + RewardTypeName(rewardType) +
                   " (func: RedMapleAdManager/ShowVideo)");
    PluginInterface::HeyZapInstance()->ShowVideo(rewardType);
}

bool RedMapleAdManager::IsInterstitialAvailable() {
    return PluginInterface::HeyZapInstance()->IsInterstitialAvailable();
}

void RedMapleAdManager::LoadInterstitial() {
    PluginInterface::HeyZapInstance()->LoadInterstitial();
}

void RedMapleAdManager::ShowInterstitial() {
    if (!AdvertGate::AdvertsAllowed()) return;
    if (IsInterstitialAvailable())
        PluginInterface::HeyZapInstance()->ShowInterstitial();
    else
        EngineLog::Log("Heyzap: Video FUCKED");
}

void RedMapleAdManager::ShowBanner() {
    if (!AdvertGate::AdvertsAllowed()) return;
    PluginInterface::HeyZapInstance()->ShowBanner();
}

void RedMapleAdManager::HideBanner() { PluginInterface::HeyZapInstance()->HideBanner(); }

}  // namespace services
