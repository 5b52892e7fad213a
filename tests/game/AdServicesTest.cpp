/*
 * Drives the advert facade, the video reward helper and the service singletons, and judges them by
 * the mediation layer's request counters and the captured log. A request must pass the region and
 * consent gate and find an advert ready; a video that is shown leaves its kind in
 * lastVideoRewardType. The watched event then makes the helper pay for that kind and set it back
 * to none. Tests that are not about the gate itself but need it open call OpenGate() first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameplayFixture.h"
#include "engine/AppFacts.h"
#include "engine/PreferenceStore.h"
#include "promo/BQConsentForm.h"
#include "services/GoogleAds.h"
#include "services/GoogleAdsVideo.h"
#include "services/GoogleAnalytics.h"
#include "services/HeyZapManager.h"
#include "services/NativeManager.h"
#include "services/PluginInterface.h"
#include "services/PluginInterfaceAndroid.h"
#include "services/RedMaple.h"

namespace game_test {
namespace {

using engine::Ref;
using engine::SceneObject;
using services::PluginInterface;
using services::RedMaple;
using services::RewardType;
using services::VideoRewardHelper;

class AdServicesTest : public GameplayFixture {
  protected:
    int LinesStartingWith(const std::string& prefix) const {
        int n = 0;
        // Searching back from position 0 can match only at the start, so this is a prefix test
        // that adds 1 or 0.
        for (auto& l : log_) n += l.text.rfind(prefix, 0) == 0;
        return n;
    }
    int ObjectsNamed(const std::string& name) const {
        int n = 0;
        // An object marked for destruction may still be in the list, so it is not counted.
        for (auto& o : engine_->objects()) n += !o->destroyPending() && o->name() == name;
        return n;
    }
    void SetOnline(bool on) {
        OS().SetReachability(on ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                : engine::NetworkReachability::NotReachable);
    }
};

TEST_F(AdServicesTest, GatedOperationsPassOnlyThroughAnOpenGate) {
    // The rows follow answered && (!inArea || picked). A stored choice does not help before the
    // region is known, and outside the area no choice is needed.
    const struct {
        const char* name;
        bool answered, inArea, picked, passes;
    } cases[] = {
        {"before the region answer", false, false, true, false},
        {"inside, not answered", true, true, false, false},
        {"inside, answered", true, true, true, true},
        {"outside, not answered", true, false, false, true},
    };
    LoadGameplay();
    using engine::AdFormat;
    auto& sdk = Mediation();
    struct Counts {
        int banners, interstitials, videos, hides;
    };
    auto counts = [&] {
        return Counts{sdk.bannerShowRequests(), sdk.showRequests(AdFormat::Interstitial),
                      sdk.showRequests(AdFormat::Incentivized), sdk.bannerHideRequests()};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        promo::BQConsentForm::downloadedEEALocation = c.answered;
        promo::BQConsentForm::isInEEAOrUnknown = c.inArea;
        E().prefs().SetInt("hasPickedConsent", c.picked ? 1 : 0);
        // The counters keep growing over the whole test, so each row is measured against its own
        // starting values.
        const Counts before = counts();
        log_.clear();

        auto* facade = RedMaple::RedMapleAdInstance();
        facade->ShowBanner();
        // Made available again before each request, so that a closed gate is the only thing that
        // can stop it.
        sdk.SetAvailable(AdFormat::Interstitial, true);
        facade->ShowInterstitial();
        sdk.SetAvailable(AdFormat::Incentivized, true);
        facade->ShowVideo(RewardType::basicRez);
        sdk.SetAvailable(AdFormat::Incentivized, true);
        VideoRewardHelper::Instance()->WatchVideo(RewardType::basicCoins);
        facade->HideBanner();

        const int n = c.passes ? 1 : 0;
        const Counts after = counts();
        EXPECT_EQ(after.banners, before.banners + n);
        EXPECT_EQ(after.interstitials, before.interstitials + n);
        // Two videos for each open row, one through the facade and one through the helper.
        EXPECT_EQ(after.videos, before.videos + 2 * n);
        // Hiding is not gated: the request goes out in each row, even where showing is refused.
        EXPECT_EQ(after.hides, before.hides + 1);
        EXPECT_EQ(CountLogged("Last reward = basicRez (func: RedMapleAdManager/ShowVideo)"), n);
        EXPECT_EQ(CountLogged("Last reward = basicCoins (func: VideoRewardHelper/WatchVideo)"), n);
        if (!c.passes) {
            EXPECT_EQ(LinesStartingWith("Heyzap: "), 0);
        }
    }
}

TEST_F(AdServicesTest, NothingReadyMeansNoAdvertAndAFetch) {
    OpenGate();
    LoadGameplay();
    auto* facade = RedMaple::RedMapleAdInstance();
    EXPECT_FALSE(facade->IsVideoAvailable());
    EXPECT_FALSE(facade->IsInterstitialAvailable());

    facade->ShowInterstitial();
    EXPECT_TRUE(Logged("Heyzap: Video FUCKED"));
    facade->ShowVideo(RewardType::basicRez);
    VideoRewardHelper::Instance()->WatchVideo(RewardType::basicCoins);
    EXPECT_EQ(CountLogged("Heyzap: Video not READY"), 2);
    // One fetch for each of the two refused videos; the interstitial adds none of this format.
    EXPECT_EQ(Mediation().fetches(engine::AdFormat::Incentivized), 2);
    EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Interstitial) +
                  Mediation().showRequests(engine::AdFormat::Incentivized),
              0);
    // The kind is recorded only when a video is really shown, so a refused request leaves nothing
    // to be paid.
    EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, RewardType::none);
    EXPECT_EQ(LinesStartingWith("Last reward"), 0);
}

TEST_F(AdServicesTest, OfflineWatchOnlyRemembersTheRequestForARetry) {
    OpenGate();
    LoadGameplay();
    // A video is ready, which leaves the lost connection as the only reason not to show it.
    Mediation().SetAvailable(engine::AdFormat::Incentivized, true);
    SetOnline(false);
    auto* helper = VideoRewardHelper::Instance();
    log_.clear();
    helper->WatchVideo(RewardType::basicRez);
    // lastRequestedVideo is what the player asked for and what a retry uses; lastVideoRewardType
    // is what a watched video will pay. Offline, only the first is set.
    EXPECT_EQ(helper->lastRequestedVideo, RewardType::basicRez);
    EXPECT_EQ(helper->lastVideoRewardType, RewardType::none);
    EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Incentivized), 0);
    EXPECT_TRUE(log_.empty());
    // A retry without a connection shows nothing either and keeps the remembered kind, since the
    // retry after reconnecting still asks for basicRez.
    helper->RetryLastVideoAgain();
    EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Incentivized), 0);

    SetOnline(true);
    helper->RetryLastVideoAgain();
    EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Incentivized), 1);
    EXPECT_EQ(helper->lastVideoRewardType, RewardType::basicRez);
}

TEST_F(AdServicesTest, WatchedVideoPaysItsRewardOnce) {
    const struct {
        RewardType kind;
        const char* rewardLine;  // empty: no reward
    } cases[] = {
        {RewardType::basicRez, "Last reward: Respawn"},
        {RewardType::basicCoins, "Last reward: Enable Popup"},
        {RewardType::doubleCoins, ""},
    };
    // Logged when a report arrives with no kind pending, as the second report does in each case
    // below.
    const std::string none =
        "Last reward = none actually None (func: VideoRewardHelper/VideoWatched)";
    OpenGate();
    for (const auto& c : cases) {
        SCOPED_TRACE(services::RewardTypeName(c.kind));
        LoadGameplay();
        Die(2);
        log_.clear();
        VideoRewardHelper::Instance()->lastVideoRewardType =
            c.kind;  // a video of this kind is on screen
        Adapter().OnVideoWatched.Raise();
        // The first report has already set the kind back to none, and that is what prevents a
        // second payment.
        Adapter().OnVideoWatched.Raise();  // a second report for the same video
        Frame();

        EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, RewardType::none);
        EXPECT_EQ(CountLogged(none), 1);
        const bool rez = c.kind == RewardType::basicRez, coins = c.kind == RewardType::basicCoins;
        EXPECT_EQ(CountLogged("Last reward: Respawn"), rez ? 1 : 0);
        EXPECT_EQ(CountLogged("Last reward: Enable Popup"), coins ? 1 : 0);
        // Only basicRez takes the game out of Respawning; a coin reward opens the popup and leaves
        // the state as it is.
        EXPECT_EQ(GM().currentState, rez ? game::GameState::Gameplay : game::GameState::Respawning);
        EXPECT_EQ(Shown(GM().InterstitialRewardVideoPopup), coins);
        // A paying kind leaves its reward line, the "none" line of the second report and one more.
        // doubleCoins logs nothing for the first report, so only the "none" line remains.
        EXPECT_EQ(static_cast<int>(log_.size()), (rez || coins) ? 3 : 1);
    }
}

TEST_F(AdServicesTest, AfterARestartOnlyTheNewSceneHelperIsRewarded) {
    LoadGameplay();
    // A Ref can tell that its object was destroyed, which a plain pointer could not.
    Ref<VideoRewardHelper> old(VideoRewardHelper::Instance());
    camera->ResetGame();
    Frames(2);
    ASSERT_FALSE(old);
    // The old helper's handler has to go with it and the new one's be added, so a single
    // subscriber remains. A leftover would let one report reach a helper that no longer exists.
    EXPECT_EQ(Adapter().OnVideoWatched.size(), 1u);

    VideoRewardHelper::Instance()->lastVideoRewardType = RewardType::basicCoins;
    Adapter().OnVideoWatched.Raise();
    EXPECT_EQ(CountLogged("Last reward: Enable Popup"), 1);
    EXPECT_TRUE(Shown(GM().InterstitialRewardVideoPopup));
}

TEST_F(AdServicesTest, EachServiceLivesOnceOnItsOwnKeptObject) {
    // The getters return different component types, so each is wrapped to return the common base
    // and one loop can check them all.
    const struct {
        const char* objectName;
        std::function<engine::Component*()> get;
        const char* awakeLine;  // the creation handler's; empty: none
    } cases[] = {
        {"HeyZapManager", [] { return PluginInterface::HeyZapInstance(); }, ""},
        {"googleAnalyticsManager", [] { return PluginInterface::GoogleAnalyticsInstance(); },
         "BQ google analytics awake"},
        {"RedMapleAdManager", [] { return RedMaple::RedMapleAdInstance(); }, ""},
        {"GoogleAdsVideoManager", [] { return PluginInterface::GoogleAdsVideosInstance(); }, ""},
        {"GoogleAdManager", [] { return PluginInterface::GoogleAdsInstance(); }, ""},
        {"BQNativeManager", [] { return PluginInterface::NativeInstance(); },
         "BQ game services awake"},
    };
    EXPECT_EQ(PluginInterface::Instance(), PluginInterface::Instance());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName);
        log_.clear();
        Ref<engine::Component> first(c.get());
        EXPECT_EQ(c.get(), first.get());
        EXPECT_EQ(ObjectsNamed(c.objectName), 1);
        EXPECT_TRUE(first->gameObject()->keptAcrossLoads());

        // The scene is replaced here, but the service sits on a kept object, so the getter must
        // still return the same component.
        LoadGameplay();
        EXPECT_EQ(c.get(), first.get());

        SceneObject::Destroy(first->gameObject());
        // The destroy has to go through before the getter is asked again, or the old object could
        // still be found.
        Frame();
        ASSERT_FALSE(first);
        Ref<engine::Component> second(c.get());
        EXPECT_TRUE(second);
        EXPECT_EQ(ObjectsNamed(c.objectName), 1);
        // Reads the first character, which is zero for an empty string, so services without such a
        // line are skipped.
        if (*c.awakeLine) {
            // The log was cleared before the first creation and not since, so both creations are
            // counted.
            EXPECT_EQ(CountLogged(c.awakeLine), 2);
        }
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AdServicesTest, MissingHelperIsCreatedOnceWithAWarning) {
    const std::string warning =
        "An instance of VideoRewardHelper was needed in the scene, but there is none, so one was "
        "created";
    // No scene is loaded yet, so the getter finds no helper and has to create one; the second call
    // finds that one and gives no further warning.
    auto* made = VideoRewardHelper::Instance();
    EXPECT_EQ(VideoRewardHelper::Instance(), made);
    EXPECT_EQ(CountLogged(warning), 1);
    // Since it is not kept, it goes with the next load and cannot stand beside the scene's own
    // helper.
    EXPECT_FALSE(made->gameObject()->keptAcrossLoads());

    LoadGameplay();  // the scene brings its own
    EXPECT_EQ(VideoRewardHelper::Instance()->gameObject()->name(), "VideoRewardHelper");
    // Still one: after the load the getter found the scene's helper and had nothing to create.
    EXPECT_EQ(CountLogged(warning), 1);
}

}  // namespace
}  // namespace game_test
