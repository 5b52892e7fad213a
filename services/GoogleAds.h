#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/TimedTask.h"
#include "engine/ports/MobileAdsSdk.h"

namespace services {

// Banners and an interstitial straight from the mobile-ads SDK, without mediation.
class GoogleAds : public engine::Component {
  public:
    static constexpr double kReloadDelay = 1.0;

    std::vector<std::unique_ptr<engine::BannerView>> bannerView;
    std::unique_ptr<engine::InterstitialAd> interstitial;
    engine::AdRequest request;
    bool isBannerShowing = false;

    // One banner per key, or one from the configuration when none are given; then the interstitial.
    void Create(const std::vector<std::string>* bannerKeys = nullptr);
    void CreateBanner(int bannerIndex, const std::string& key);
    // std::out_of_range for an index that names no banner.
    void ShowBanner(int index);
    void HideBanner(int index);
    int GetBannerHeight();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void CreateInterstitial(const std::string& key);
    bool IsInterstitialReady();
    void ShowIntersitial();
    engine::TimedTask LoadNewInterstitial();

  private:
    engine::BannerView& Banner(int index, const char* operation);
};

}  // namespace services
