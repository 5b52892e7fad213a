#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "engine/ports/MobileAdsSdk.h"
#include "platform/adsdk/CallbackQueue.h"
#include "platform/adsdk/TestAdvertScreen.h"

namespace platform {

// A mobile-ads SDK in test mode: views load after a delay (or fail with a message, by the fill
// rate), and show on the screen through TestAdvertScreen.
class TestMobileAdsSdk : public engine::MobileAdsSdk {
  public:
    struct Settings {
        double loadDelay = 1.0;
        double fillRate = 1.0;
        double interstitialSeconds = 3;
        double videoSeconds = 5;
        bool autoClose = false;
        std::uint64_t seed = 2;
    };
    static constexpr int kSmartBannerHeight = 50;
    static constexpr const char* kNetwork = "Test mobile ads";

    explicit TestMobileAdsSdk(Settings settings);
    TestMobileAdsSdk() : TestMobileAdsSdk(Settings{}) {}
    ~TestMobileAdsSdk() override;

    std::unique_ptr<engine::BannerView> NewBannerView(const std::string& unitId,
                                                      engine::AdSize size,
                                                      engine::AdPosition position) override;
    std::unique_ptr<engine::InterstitialAd> NewInterstitial(const std::string& unitId) override;
    engine::RewardBasedVideoAd& RewardBasedVideoInstance() override;
    engine::AdSize SmartBanner() const override { return {0, kSmartBannerHeight, true}; }
    void Pump() override;

    Settings& settings() { return settings_; }
    int loads() const { return loads_; }
    int bannerViews() const { return bannerViews_; }
    const TestAdvertScreen& screen() const { return screen_; }
    void CloseAdvert() { screen_.Close(); }

    // For the views: a load's answer after the delay, true when it was filled.
    void Load(std::function<void(bool filled)> answer);
    // After a frame, as every report of this SDK.
    void Later(std::function<void()> report) { queue_.After(0, std::move(report)); }
    // Takes a loaded advert for showing: false (and nothing taken) when none is loaded or
    // another full-screen advert is up; else `ad` names the unit and kind.
    bool TakeForShow(bool& loaded, const std::string& unit, const char* kind,
                     TestAdvertScreen::FullScreen& ad);
    TestAdvertScreen& screen() { return screen_; }

  private:
    class Banner;
    class Interstitial;
    class RewardedVideo;

    Settings settings_;
    std::mt19937_64 rng_;
    CallbackQueue queue_;
    TestAdvertScreen screen_{"MobileAds"};
    std::unique_ptr<RewardedVideo> rewarded_;
    int loads_ = 0;
    int bannerViews_ = 0;
};

}  // namespace platform
