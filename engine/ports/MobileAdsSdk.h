#pragma once
#include <memory>
#include <string>

#include "engine/Signal.h"
#include "engine/ports/PlatformService.h"

namespace engine {

// A mobile-ads SDK without mediation: banner views, interstitials and one shared rewarded video.

// What a load asks for; the game sends empty ones.
struct AdRequest {
    std::string keywords;
};

enum class AdPosition { Bottom, Top };

struct AdSize {
    int width = 0;   // 0: the full width of the screen
    int height = 0;  // in density-independent pixels
    bool smart = false;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    Signal<> OnAdLoaded;
    Signal<const std::string&> OnAdFailedToLoad;  // the failure message
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    Signal<const std::string&> OnAdFailedToLoad;
    Signal<const AdReward&> OnAdRewarded;
    Signal<> OnAdOpening;
    Signal<> OnAdClosed;
};

class MobileAdsSdk : public PlatformService {
  public:
    virtual std::unique_ptr<BannerView> NewBannerView(const std::string& unitId, AdSize size,
                                                      AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> NewInterstitial(const std::string& unitId) = 0;
    // The one rewarded-video object of the process.
    virtual RewardBasedVideoAd& RewardBasedVideoInstance() = 0;
    // The smart-banner size descriptor, with the height it records.
    virtual AdSize SmartBanner() const = 0;
};

}  // namespace engine
