// The adapters straight over the mobile-ads SDK: one banner flag for all banners, the
// interstitial's reload a second after each show, and the rewarded video's events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "services/GoogleAds.h"
#include "services/GoogleAdsVideo.h"
#include "services/PluginInterface.h"
#include "support/EngineFixture.h"

namespace game_test {
namespace {

using services::PluginInterface;

// The accessors ask for the instance again on each call and keep no reference, so nothing here
// goes stale when a test restarts the engine midway.
class DirectAdaptersTest : public testing_support::EngineFixture {
  protected:
    PluginInterface::GoogleAds& Ads() { return *PluginInterface::GoogleAdsInstance(); }
    PluginInterface::GoogleAdsVideo& Video() { return *PluginInterface::GoogleAdsVideosInstance(); }
    double LoadDelay() { return MobileAds().settings().loadDelay; }
};

TEST_F(DirectAdaptersTest, BannersComeFromTheKeysOrTheConfiguration) {
    Ads().Create();
    EXPECT_EQ(Ads().bannerView.size(), 1u);
    EXPECT_TRUE(Ads().interstitial);
    // A load is answered loadDelay seconds after it starts; the extra tenth carries the run past
    // that moment.
    RunSeconds(LoadDelay() + 0.1);
    EXPECT_EQ(CountLogged("OnAdLoaded event received."), 1);
    EXPECT_TRUE(Ads().IsInterstitialReady());

    const std::vector<std::string> keys{"a", "b", "c"};
    auto& other = *engine::SceneObject::Create("Other")->AddComponent<PluginInterface::GoogleAds>();
    other.Create(&keys);
    EXPECT_EQ(other.bannerView.size(), 3u);
    RunSeconds(LoadDelay() + 0.1);
    // The log count is cumulative: one line from the first adapter's banner and three from this
    // one. The first interstitial is ready as well, yet it added no such line.
    EXPECT_EQ(CountLogged("OnAdLoaded event received."), 4);
    EXPECT_EQ(Ads().GetBannerHeight(), platform::TestMobileAdsSdk::kSmartBannerHeight);
}

TEST_F(DirectAdaptersTest, OneFlagCoversEveryBanner) {
    const std::vector<std::string> keys{"a", "b"};
    Ads().Create(&keys);
    Ads().ShowBanner(0);
    EXPECT_TRUE(Ads().isBannerShowing);
    EXPECT_TRUE(MobileAds().screen().bannerShowing());
    Ads().ShowBanner(1);  // nothing: a banner is up
    Ads().HideBanner(0);
    EXPECT_FALSE(Ads().isBannerShowing);
    EXPECT_FALSE(MobileAds().screen().bannerShowing());
    // Hiding banner 0 lowered the shared flag, so the same call that did nothing above now shows
    // banner 1.
    Ads().ShowBanner(1);
    EXPECT_TRUE(MobileAds().screen().bannerShowing());

    // An index that names no banner is a clear error.
    Ads().HideBanner(1);
    // The flag is down at this point, so the rule that ignores a show while a banner is up cannot
    // hide the error. With two banners, 2 is the first index past the end.
    EXPECT_THROW(Ads().ShowBanner(5), std::out_of_range);
    EXPECT_THROW(Ads().HideBanner(-1), std::out_of_range);
    EXPECT_THROW(Ads().ShowBanner(2), std::out_of_range);
}

TEST_F(DirectAdaptersTest, EveryInterstitialAskReloadsASecondLater) {
    // Shown or not ready, each ask is followed by one load a second later.
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        // Each pass needs a new adapter and an empty log, because the "not ready" lines are
        // counted per pass.
        RestartEngine();
        log_.clear();
        // The fill rate has to be set before Create, which starts the first load.
        MobileAds().settings().fillRate = ready ? 1 : 0;
        Ads().Create();
        RunSeconds(LoadDelay() + 0.1);
        ASSERT_EQ(Ads().IsInterstitialReady(), ready);
        // Two asks in a row while nothing is ready must give two loads, which shows that pending
        // reloads are not merged into one.
        const int asks = ready ? 1 : 2;
        const int loads = MobileAds().loads();
        for (int i = 0; i < asks; ++i) Ads().ShowIntersitial();
        EXPECT_EQ(CountLogged("Interstitial not ready"), ready ? 0 : 2);
        // 0.9 s stops just short of the one-second wait, and the 0.2 s after it ends at 1.1 s,
        // just beyond.
        RunSeconds(0.9);
        EXPECT_EQ(MobileAds().loads(), loads);
        RunSeconds(0.2);
        EXPECT_EQ(MobileAds().loads(), loads + asks);
    }
}

TEST_F(DirectAdaptersTest, ARewardedVideoRaisesItsEventsAndLoadsTheNext) {
    int watched = 0, shown = 0, dismissed = 0, missing = 0;
    Video().OnVideoWatched.Add([&] { ++watched; });
    Video().OnVideoShown.Add([&] { ++shown; });
    Video().OnVideoDismissed.Add([&] { ++dismissed; });
    Video().NoVideoAvailable.Add([&] { ++missing; });
    Video().Create();
    Video().SetVideoKey("second");  // a new key, the same handlers
    EXPECT_EQ(Video()._videoKey, "second");
    // A second subscription on the key change would make one video count as two rewards.
    EXPECT_EQ(Video().rewardBasedVideo->OnAdRewarded.size(), 1u);
    EXPECT_EQ(Video().rewardBasedVideo->OnAdClosed.size(), 1u);
    RunSeconds(LoadDelay() + 0.1);
    ASSERT_TRUE(Video().VideoAvailable());

    Video().ShowVideo();
    Frame();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Logged("Video Shown"));
    RunSeconds(MobileAds().settings().videoSeconds + 0.1);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(Logged("Video Completed"));
    EXPECT_TRUE(Logged("Video Dismissed"));
    // The test asks for no further load, so a video available here comes from the adapter's own
    // reload after the dismissal.
    RunSeconds(LoadDelay() + 0.1);
    EXPECT_TRUE(Video().VideoAvailable());
    EXPECT_EQ(missing, 0);
}

TEST_F(DirectAdaptersTest, AFailedVideoLoadIsAskedAgainAfterAPause) {
    MobileAds().settings().fillRate = 0;
    int missing = 0;
    Video().NoVideoAvailable.Add([&] { ++missing; });
    Video().Create();
    RunSeconds(LoadDelay() + 0.1);
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(Logged("Video Ad Failed to Load: No fill"));
    const int loads = MobileAds().loads();
    // The failure came up to 0.1 s before the previous run ended, so this wait stops 0.1 to 0.2 s
    // before the retry is due. The next 0.3 s then ends at least 0.1 s after it.
    RunSeconds(PluginInterface::GoogleAdsVideo::kRetryDelay - 0.2);
    EXPECT_EQ(MobileAds().loads(), loads);
    RunSeconds(0.3);
    EXPECT_EQ(MobileAds().loads(), loads + 1);
}

}  // namespace
}  // namespace game_test
