// The mediation adapter over the test-mode network: state strings, listeners and the rewarded
// video's bookkeeping on the network's own timings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "engine/Input.h"
#include "engine/UISystem.h"
#include "services/HeyZapNetworkListener.h"
#include "services/PluginInterface.h"
#include "services/RedMaple.h"

namespace game_test {
namespace {

using engine::AdFormat;
using game::GameState;
using services::PluginInterface;
using services::RedMaple;
using services::RewardType;
using services::VideoRewardHelper;

// Runs the ad adapter against the test-mode network and watches three outputs: the log lines, the
// two event counters below and the reward kind still pending in VideoRewardHelper. Boot has to
// come first in a test, since it starts the adapter and hooks the counters. After that a test
// either pushes a state straight into a listener with Report, or lets frames and seconds pass so
// the network makes its own reports on its own delays.
class MediationAdapterTest : public GameplayFixture {
  protected:
    // The gameplay scene with the adapter started, as the boot scene leaves it.
    void Boot() {
        OpenGate();
        LoadGameplay();
        RedMaple::RedMapleAdInstance()->CreateAds();
        // The subscriptions sit on the adapter's events, not on the network's listeners, so a
        // second CreateAds, which replaces the display listeners, leaves them counting.
        watched_ = Adapter().OnVideoWatched.Add([this] { ++watched; });
        closed_ = Adapter().OnInterstitialClosed.Add([this] { ++closed; });
    }
    // Calls the listener directly, so its effects can be checked at once without running a frame.
    // The listener is looked up on each call, which means a report after a second CreateAds goes
    // to the new one.
    void Report(AdFormat f, const std::string& state) {
        Mediation().displayListener(f)->OnAdState(state, "tag");
    }
    // Read from the live settings so that tests can step to just before or just after the delay
    // without fixing its length.
    double FetchDelay() { return Mediation().settings().fetchDelay; }
    int watched = 0, closed = 0;

  private:
    int watched_ = 0, closed_ = 0;
};

TEST_F(MediationAdapterTest, EveryStateStringHasItsEffect) {
    // Matching is case-sensitive: 'Show', 'HIDE' and 'Incentivized_Result_Complete' trigger
    // nothing. The interstitial listener logs each state it gets before acting, so even its
    // unmatched row expects one line, while the other two formats stay silent on an unmatched
    // state.
    const struct {
        AdFormat format;
        const char* state;
        std::vector<std::string> lines;  // all the lines it writes, in order
        int watched, closed;
        // True where the pending reward must be cleared without being paid. Rows that pay clear it
        // as well, but those are recognised by their watched count.
        bool dropsPendingReward;
    } cases[] = {
        {AdFormat::Interstitial,
         "show",
         {"heyzap Interstitial state: 'show'", "Heyzap: Interstitial Show"},
         0,
         0,
         false},
        {AdFormat::Interstitial, "hide", {"heyzap Interstitial state: 'hide'"}, 0, 1, false},
        {AdFormat::Interstitial,
         "failed",
         {"heyzap Interstitial state: 'failed'",
          "Heyzap: Interstitial failed to show: showing hosue ad instead"},
         0,
         0,
         false},
        {AdFormat::Interstitial, "Show", {"heyzap Interstitial state: 'Show'"}, 0, 0, false},
        {AdFormat::Video, "show", {"Heyzap: Video Show"}, 0, 0, false},
        {AdFormat::Video,
         "hide",
         {"Heyzap: Video ad watch complete",
          "Last reward = basicCoins actually basicCoins (func: VideoRewardHelper/VideoWatched)",
          "Last reward: Enable Popup"},
         1,
         0,
         false},
        {AdFormat::Video,
         "fetch_failed",
         {"Heyzap: Video failed to fetch, loading new."},
         0,
         0,
         false},
        {AdFormat::Video, "HIDE", {}, 0, 0, false},
        {AdFormat::Incentivized, "show", {"Heyzap: Incentivized Show"}, 0, 0, false},
        {AdFormat::Incentivized, "failed", {"Heyzap: Incentivized failed to show"}, 0, 0, true},
        {AdFormat::Incentivized,
         "incentivized_result_complete",
         {"Heyzap: Incentivized Video ad watch complete",
          "Last reward = basicCoins actually basicCoins (func: "
          "VideoRewardHelper/VideoWatched)",
          "Last reward: Enable Popup"},
         1,
         0,
         false},
        {AdFormat::Incentivized,
         "incentivized_result_incomplete",
         {"Heyzap: Incentivized Video ad watch incomplete"},
         0,
         0,
         true},
        {AdFormat::Incentivized, "Incentivized_Result_Complete", {}, 0, 0, false},
    };
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // One boot serves all the rows, so the counters, the pending reward and the log are reset
        // here to keep one row's effects out of the next.
        watched = closed = 0;
        // A pending reward is planted for each row. Without it, a state that drops the reward
        // would look the same as one that leaves it alone.
        VideoRewardHelper::Instance()->lastVideoRewardType = RewardType::basicCoins;
        log_.clear();
        Report(c.format, c.state);
        std::vector<std::string> lines;
        for (auto& l : log_) lines.push_back(l.text);
        // Comparing whole vectors catches an extra, missing or reordered line, which a search for
        // one line would let through.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(watched, c.watched);
        EXPECT_EQ(closed, c.closed);
        // Three outcomes are told apart. Video 'hide' has watched 1, so the reward is paid and
        // ends as none; Incentivized 'failed' has watched 0 but drops it, so also none; Video
        // 'show' does neither, so basicCoins must still be pending.
        const bool paid = c.watched > 0;
        EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType,
                  paid || c.dropsPendingReward ? RewardType::none : RewardType::basicCoins);
    }
}

TEST_F(MediationAdapterTest, ShowVideoRecordsItsKindBeforeTheNetworkShows) {
    Boot();
    RunSeconds(FetchDelay() + 0.1);
    for (RewardType kind :
         {RewardType::basicRez, RewardType::basicCoins, RewardType::doubleCoins}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Cleared on each pass so that the check below proves a fresh write and not a value left
        // by the previous kind.
        VideoRewardHelper::Instance()->lastVideoRewardType = RewardType::none;
        Adapter().ShowVideo(kind);
        EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, kind);
    }
    // Three calls but one show: the first call uses up the fetched video, and no time passes in
    // the loop for another to arrive. The kind is recorded on the two later calls all the same.
    EXPECT_EQ(Mediation().shows(AdFormat::Incentivized), 1);  // the one video there was
}

TEST_F(MediationAdapterTest, NetworkCallbacksAreLoggedByName) {
    const struct {
        const char* callback;
        const char* line;  // empty: none
    } cases[] = {
        {"show", "The network: Fernbrook Ads showed an ad"},
        {"failed", "The network: Fernbrook Ads failed to show an ad"},
        {"available", ""},
        {"SHOW", ""},
    };
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        log_.clear();
        Mediation().networkListener()->OnNetworkCallback("Fernbrook Ads", c.callback);
        // The first character of an empty string is its terminator, zero, so an empty line in the
        // table means that nothing may be logged. The size check also rules out extra lines beside
        // the expected one.
        EXPECT_EQ(log_.size(), *c.line ? 1u : 0u);
        if (*c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
    }
}

TEST_F(MediationAdapterTest, CreatingAgainReplacesTheListenersAndKeepsOneNetworkListener) {
    Boot();
    EXPECT_TRUE(Adapter().HeyZapCreated);
    EXPECT_EQ(Adapter().bannerOptions.position, "bottom");
    EXPECT_EQ(Mediation().publisherId(), "b3d91e07f5a26c4e0d8b7f13a9c52e6d");
    EXPECT_TRUE(Logged("Creating HeyZap!"));
    EXPECT_TRUE(Logged("Created HeyZap!"));
    // Both listeners are kept from the first start, to be compared after the second: the network
    // listener must be the same one, the display listener a new one.
    auto network = Mediation().networkListener();
    auto first = Mediation().displayListener(AdFormat::Incentivized);

    RedMaple::RedMapleAdInstance()->CreateAds();
    EXPECT_EQ(Mediation().starts(), 2);
    EXPECT_EQ(Mediation().networkListener(), network);
    EXPECT_EQ(Mediation().networkListener(), PluginInterface::HeyZapManager::NetworkListener());
    EXPECT_NE(Mediation().displayListener(AdFormat::Incentivized), first);
    Report(AdFormat::Incentivized, "incentivized_result_complete");
    // Exactly one: the new listener still reaches the subscription made in Boot, and creating
    // twice does not make the event fire twice.
    EXPECT_EQ(watched, 1);
}

TEST_F(MediationAdapterTest, ReportsArriveOnALaterFrameNeverInsideTheCall) {
    Boot();
    RunSeconds(FetchDelay() + 0.1);  // the start fetched every format
    ASSERT_TRUE(Adapter().IsInterstitialAvailable());
    log_.clear();
    RedMaple::RedMapleAdInstance()->ShowInterstitial();
    EXPECT_FALSE(Logged("Heyzap: Interstitial Show"));
    // The advert covers the screen as soon as the call is made; only the report of it waits for
    // the next frame.
    EXPECT_TRUE(Mediation().screen().fullScreenShowing());
    Frame();
    EXPECT_TRUE(Logged("Heyzap: Interstitial Show"));
    EXPECT_EQ(Mediation().told(AdFormat::Interstitial, "show"), 1);
    // Showing uses up the fetched advert, so none is available until the network has fetched
    // again.
    EXPECT_FALSE(Adapter().IsInterstitialAvailable());

    // Closed by itself after its time on screen; the network fetches the next one.
    RunSeconds(Mediation().settings().interstitialSeconds + 0.1);
    EXPECT_FALSE(Mediation().screen().fullScreenShowing());
    EXPECT_EQ(closed, 1);
    RunSeconds(FetchDelay() + 0.1);
    EXPECT_TRUE(Adapter().IsInterstitialAvailable());
}

TEST_F(MediationAdapterTest, RespawnVideoOnTheNetworksTimings) {
    Boot();
    EXPECT_FALSE(RedMaple::RedMapleAdInstance()->IsVideoAvailable());
    // The two steps straddle the delay: this one ends 0.1 seconds before it, and the next 0.2
    // seconds end 0.1 after it.
    RunSeconds(FetchDelay() - 0.1);
    EXPECT_FALSE(RedMaple::RedMapleAdInstance()->IsVideoAvailable());
    RunSeconds(0.2);
    ASSERT_TRUE(RedMaple::RedMapleAdInstance()->IsVideoAvailable());

    GM().PlayGame();
    Frame();
    Die(4);
    ASSERT_TRUE(Shown(GM().RespawnButton));
    GM().ShowRespawnAd();
    EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, RewardType::basicRez);
    // Stops half a second before the video ends, and the full second that follows passes the end
    // by half a second, leaving room for the result to be reported on a later frame.
    RunSeconds(Mediation().settings().videoSeconds - 0.5);
    EXPECT_EQ(GM().currentState, GameState::Respawning);  // still watching
    RunSeconds(1);
    EXPECT_EQ(GM().currentState, GameState::Gameplay);
    EXPECT_TRUE(GM().hasRespawned);
    EXPECT_EQ(Mediation().told(AdFormat::Incentivized, "incentivized_result_complete"), 1);
    // Paying clears the pending kind, so a later watched event cannot grant the same respawn
    // twice.
    EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, RewardType::none);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(MediationAdapterTest, AVideoClosedEarlyPaysNothingNowOrLater) {
    // Keeps the advert up until CloseAdvert is called, so the test decides when it ends.
    Mediation().settings().autoClose = false;
    Boot();
    RunSeconds(FetchDelay() + 0.1);
    GM().PlayGame();
    Frame();
    Die(4);
    GM().ShowRespawnAd();
    RunSeconds(2);
    Mediation().CloseAdvert();  // the close button, before the countdown ends
    Frames(2);
    EXPECT_TRUE(Logged("Heyzap: Incentivized Video ad watch incomplete"));
    // Had the respawn stayed pending, the next watched event from any video would have brought the
    // player back for free.
    EXPECT_EQ(VideoRewardHelper::Instance()->lastVideoRewardType, RewardType::none);
    EXPECT_EQ(GM().currentState, GameState::Respawning);

    // A plain video closing later raises the watched event; it finds nothing to pay.
    Report(AdFormat::Video, "hide");
    EXPECT_EQ(GM().currentState, GameState::Respawning);
    EXPECT_FALSE(GM().hasRespawned);
}

TEST_F(MediationAdapterTest, RespawnActsOnlyOnTheDeathScreen) {
    Boot();
    const GameState states[] = {GameState::Menu, GameState::Gameplay, GameState::Shopping};
    for (GameState s : states) {
        // The state is set directly, without playing through to it, so only the check inside
        // RespawnPlayer is being tested.
        GM().currentState = s;
        GM().RespawnPlayer();
        EXPECT_EQ(GM().currentState, s);
    }
    EXPECT_FALSE(GM().hasRespawned);
    GM().currentState = GameState::Respawning;
    GM().RespawnPlayer();
    EXPECT_EQ(GM().currentState, GameState::Gameplay);
    EXPECT_TRUE(GM().hasRespawned);
}

TEST_F(MediationAdapterTest, FailuresFetchAgainAfterAPauseNotInALoop) {
    Boot();
    RunSeconds(FetchDelay() + 0.1);
    // Takes away the video that the start fetched, so there is something to fetch again.
    Mediation().SetAvailable(AdFormat::Incentivized, false);
    // The start has already made fetches, so the checks compare against this count and not against
    // zero.
    const int before = Mediation().fetches(AdFormat::Incentivized);
    // Six failure reports in a row must lead to a single new fetch. They come in on the Video
    // listener, yet the fetch they cause is counted under Incentivized.
    for (int i = 0; i < 3; ++i) {
        Report(AdFormat::Video, "failed");
        Report(AdFormat::Video, "fetch_failed");
    }
    EXPECT_EQ(Mediation().fetches(AdFormat::Incentivized), before);
    // Ends 0.1 seconds short of the pause, when nothing may have been fetched yet. The next 0.2
    // seconds cross it and allow exactly one fetch.
    RunSeconds(PluginInterface::HeyZapManager::kRefetchDelay - 0.1);
    EXPECT_EQ(Mediation().fetches(AdFormat::Incentivized), before);
    RunSeconds(0.2);
    EXPECT_EQ(Mediation().fetches(AdFormat::Incentivized), before + 1);
}

TEST_F(MediationAdapterTest, EmptyNetworkFailsItsFetchesAfterTheDelay) {
    // Set before Boot because starting the adapter already begins the fetches that must fail.
    Mediation().settings().fillRate = 0;
    Boot();
    RunSeconds(FetchDelay() + 0.1);
    EXPECT_FALSE(Adapter().IsInterstitialAvailable());
    EXPECT_FALSE(Adapter().IsVideoAvailable());
    EXPECT_TRUE(Logged("Heyzap: Video failed to fetch, loading new."));
    EXPECT_TRUE(Logged("heyzap Interstitial state: 'fetch_failed'"));
    // Showing what is not there fails on the next frame, not inside the call.
    log_.clear();
    Adapter().ShowInterstitial();
    EXPECT_TRUE(log_.empty());
    Frame();
    EXPECT_TRUE(Logged("Heyzap: Interstitial failed to show: showing hosue ad instead"));
}

TEST_F(MediationAdapterTest, ConsentAndBannerReachTheNetwork) {
    Boot();
    // Switched on and then off, so a call that ignored its argument would fail one of the two
    // checks.
    services::RedMapleAdManager::SetGDPR(true);
    EXPECT_TRUE(Mediation().consent());
    services::RedMapleAdManager::SetGDPR(false);
    EXPECT_FALSE(Mediation().consent());

    EXPECT_EQ(Adapter().GetBannerSize().x, 0);  // no banner yet: the rect stays empty
    RedMaple::RedMapleAdInstance()->ShowBanner();
    ASSERT_TRUE(Mediation().screen().bannerShowing());
    // Across the bottom of the 720x1280 frame, in screen pixels of the fixture's screen.
    const engine::Rect r = Adapter().GetBannerRect();
    // Gives the scale and offset that place the 720x1280 frame on the screen. With a scale of 1.5,
    // for example, the banner should be 1080 pixels wide and its lower edge should lie at offsetY
    // + 1920. The half-pixel tolerance absorbs rounding.
    const auto m = engine::UISystem::MapFor(E().input().screenWidth(), E().input().screenHeight());
    EXPECT_NEAR(r.width, 720 * m.scale, 0.5);
    EXPECT_NEAR(r.y + r.height, m.offsetY + 1280 * m.scale, 0.5);
    RedMaple::RedMapleAdInstance()->HideBanner();
    EXPECT_FALSE(Mediation().screen().bannerShowing());
}

}  // namespace
}  // namespace game_test
