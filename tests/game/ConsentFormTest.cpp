// The consent form in the real gameplay scene, asking a real HTTP host for the region.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/Downloader.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneLoader.h"
#include "game/GameManager.h"
#include "game/SettingsMenu.h"
#include "player/CharacterMovement.h"
#include "promo/BQConsentForm.h"
#include "services/HeyZapManager.h"
#include "services/PluginInterface.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace game_test {
namespace {

using promo::BQConsentForm;

constexpr const char* kInside = R"({"is_request_in_eea_or_unknown":true})";
constexpr const char* kOutside = R"({"is_request_in_eea_or_unknown":false})";
constexpr const char* kSetUp = "Heyzap: Video --- Set Up Ads";

// The region endpoint. Replies are set by the test; with `hold` set, each request waits until the
// test releases it, so several can be in flight at once.
struct RegionHost {
    // Guards every field below: Serve runs on the server's threads while the test sets replies and
    // reads the counter on its own.
    std::mutex m;
    std::condition_variable cv;
    int status = 200;
    std::string body = kInside;
    bool hold = false;
    int arrived = 0;
    std::vector<std::string> releases;  // the bodies released so far, in order
    bool closing = false;

    void Serve(const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        // Requests are numbered in order of arrival and each waits for the release with its own
        // number: the third has index 2 and goes on once releases holds three bodies. So the
        // test's first Release answers the oldest request.
        const std::size_t index = static_cast<std::size_t>(arrived++);
        if (hold) {
            // closing must end the wait too, or a request the test never released would keep its
            // server thread blocked at tear-down. Such a request gets an empty body.
            cv.wait(lock, [&] { return closing || releases.size() > index; });
            res.set_content(closing ? "" : releases[index], "application/json");
            return;
        }
        res.status = status;
        res.set_content(body, "application/json");
    }
    void Reply(int code, std::string text) {
        std::lock_guard lock(m);
        status = code;
        body = std::move(text);
    }
    void Release(std::string text) {
        std::lock_guard lock(m);
        releases.push_back(std::move(text));
        // All waiting requests are woken, as each has to check for itself whether this body
        // carries its index; notify_one could wake the wrong one.
        cv.notify_all();
    }
    int Arrived() {
        std::lock_guard lock(m);
        return arrived;
    }
    void Close() {
        std::lock_guard lock(m);
        closing = true;
        cv.notify_all();
    }
};

class ConsentFormTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        server_.Get(BQConsentForm::kRegionPath,
                    [this](const httplib::Request& q, httplib::Response& r) { host_.Serve(q, r); });
        ASSERT_TRUE(server_.Start());
        EngineFixture::SetUp();
        UsePublisherHost(server_.url(""));
        services::PluginInterface::ForgetKeys();
        ResetRun();
    }
    void TearDown() override {
        // Held requests are let go first, so none is left waiting for a reply while the engine
        // ends; the server stops last, after its client has gone.
        host_.Close();
        EngineFixture::TearDown();
        server_.Stop();
    }
    // What a new process starts with.
    void ResetRun() {
        // These are static members, so they outlive RestartEngine; without the reset, an answer
        // from one case would count as the next one's.
        BQConsentForm::downloadedEEALocation = false;
        BQConsentForm::isInEEAOrUnknown = false;
        BQConsentForm::showing = false;
    }
    void LoadGameplay() {
        content::RegisterScenes();
        E().scenes().LoadScene("Gameplay");
        Frame();
    }
    // Frames until the predicate holds; while a download is in flight they keep to the wall
    // clock, as a device's would, so little game time passes waiting for the loopback host.
    template <typename P>
    bool Until(P pred, double wallSeconds = 10) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        // The condition is tested before the first frame, so nothing runs if it already holds;
        // callers that look at the panel next run a frame or more first.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Without the pause hundreds of frames could pass before the host replies, and at one
            // check per five seconds of game time extra checks would start and upset the counts.
            if (E().downloader().ActiveCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            Frame();
        }
        return true;
    }
    // Until n region checks have finished (each ends by setting the advert network up again).
    bool ChecksFinished(int n) {
        // Counts lines in the whole log, so n is a running total; tests that restart the engine
        // clear log_ as well, or the previous case's set-ups would satisfy it.
        return Until([&] { return CountLogged(kSetUp) >= n; });
    }
    BQConsentForm& Form() { return *E().FindObjectOfType<BQConsentForm>(); }
    bool PanelShown() { return Form().Panel && Form().Panel->activeSelf(); }
    platform::TestMediationSdk& Sdk() { return Mediation(); }
    game::GameManager& GM() { return *game::GameManager::instance; }
    // An accepted answer logs two such lines, the text received and the value read from it; a
    // failed check logs none.
    int RegionLines() const {
        int n = 0;
        for (auto& l : log_) n += l.text.rfind("isInEEAOrUnknown ", 0) == 0;
        return n;
    }

    testsupport::TestHttpServer server_;
    RegionHost host_;
};

TEST_F(ConsentFormTest, TheFourStatesWithThePanelAndTheBanner) {
    // In these rows the gate is open when a reply has been accepted and either the player is
    // outside the area or a choice is stored. A reply without the key counts as outside; a 503 is
    // a failed check, so the gate stays shut.
    const struct {
        const char* name;
        int status;
        const char* reply;
        int stored;  // "hasPickedConsent"; -1: absent
        bool answered, inArea, panel, gate;
    } cases[] = {
        {"no answer yet", 503, "busy", -1, false, false, false, false},
        {"outside the area", 200, kOutside, -1, true, false, false, true},
        {"reply without the key", 200, R"({"company_ids":[1,2]})", -1, true, false, false, true},
        {"asking", 200, kInside, -1, true, true, true, false},
        {"answered in an earlier run", 200, kInside, 1, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        ResetRun();
        log_.clear();
        if (c.stored < 0)
            E().prefs().DeleteKey("hasPickedConsent");
        else
            E().prefs().SetInt("hasPickedConsent", c.stored);
        host_.Reply(c.status, c.reply);
        LoadGameplay();
        ASSERT_TRUE(ChecksFinished(1));
        RunSeconds(3);  // past the game manager's banner request
        EXPECT_EQ(BQConsentForm::downloadedEEALocation, c.answered);
        EXPECT_EQ(BQConsentForm::isInEEAOrUnknown, c.inArea);
        EXPECT_EQ(PanelShown(), c.panel);
        EXPECT_EQ(BQConsentForm::showing, c.panel);
        EXPECT_EQ(BQConsentForm::AdvertsAllowed(), c.gate);
        // A banner gets through only past the gate; the open panel keeps it hidden.
        EXPECT_EQ(Sdk().bannerShowRequests() > 0, c.gate);
        EXPECT_EQ(Sdk().bannerHideRequests() > 0, c.panel);
        EXPECT_EQ(RegionLines(), c.answered ? 2 : 0);
        if (c.stored < 0) {
            // Showing the panel, or skipping it, must not store a choice the player has not made.
            EXPECT_FALSE(E().prefs().HasKey("hasPickedConsent"));
        }
    }
    EXPECT_TRUE(Logged(std::string("isInEEAOrUnknown downloadedString: ") + kInside));
    EXPECT_TRUE(Logged("isInEEAOrUnknown jsonValue: True"));
}

TEST_F(ConsentFormTest, YesOrNoIsStoredPassedOnAndClosesThePanel) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        RestartEngine();
        ResetRun();
        log_.clear();
        E().prefs().DeleteKey("hasPickedConsent");
        E().prefs().DeleteKey("personalisedAdsAllowed");
        host_.Reply(200, kInside);
        LoadGameplay();
        ASSERT_TRUE(ChecksFinished(1));
        Frame();
        ASSERT_TRUE(PanelShown());
        // The network starts with the opposite of the coming choice, so the later check cannot
        // pass on a value that was there before.
        Sdk().SetConsent(!yes);
        const int bannersBefore = Sdk().bannerShowRequests();
        ASSERT_TRUE((yes ? Form().YesButton : Form().NoButton)->Click());
        EXPECT_EQ(E().prefs().GetInt("hasPickedConsent", -1), 1);
        // hasPickedConsent becomes 1 for No as well: it records that the player chose, and
        // personalisedAdsAllowed records what.
        EXPECT_EQ(E().prefs().GetInt("personalisedAdsAllowed", -1), yes ? 1 : 0);
        EXPECT_EQ(Sdk().consent(), yes);
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(BQConsentForm::showing);
        EXPECT_GT(Sdk().bannerShowRequests(), bannersBefore);  // the banner may show now
        RunSeconds(1);
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(BQConsentForm::AdvertsAllowed());
    }
}

TEST_F(ConsentFormTest, TheStoredAnswerReachesTheNetworkAfterEverySetUp) {
    // Without a stored answer the network is told nothing and keeps its own default: a player
    // never asked is not made a "not personalised" one.
    const struct {
        const char* name;
        int stored;  // "personalisedAdsAllowed"; -1: nothing stored
        // An empty optional means that no flag has been set on the network, which is different
        // from false.
        std::optional<bool> before, after;
    } cases[] = {{"stored Yes", 1, false, true},
                 {"stored No", 0, true, false},
                 {"nothing stored", -1, std::nullopt, std::nullopt},
                 {"nothing stored, flag set earlier", -1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored < 0) {
            E().prefs().DeleteKey("hasPickedConsent");
            E().prefs().DeleteKey("personalisedAdsAllowed");
        } else {
            E().prefs().SetInt("hasPickedConsent", 1);
            E().prefs().SetInt("personalisedAdsAllowed", c.stored);
        }
        E().prefs().Save();
        RestartEngine();
        ResetRun();
        log_.clear();
        // Set before the scene loads, so that the set-up after the check is what changes it: a
        // stored Yes turns false into true, while nothing stored leaves an earlier true alone.
        if (c.before) Sdk().SetConsent(*c.before);
        host_.Reply(200, kInside);
        LoadGameplay();
        ASSERT_TRUE(ChecksFinished(1));
        EXPECT_EQ(Sdk().consentFlag(), c.after);
        Frame();
        EXPECT_EQ(PanelShown(), c.stored < 0);
    }
}

TEST_F(ConsentFormTest, WithoutReachabilityNothingIsAskedUntilItReturns) {
    OS().SetReachability(engine::NetworkReachability::NotReachable);
    LoadGameplay();
    for (int i = 0; i < 12 * 60; ++i) {
        Frame();
        ASSERT_EQ(E().downloader().ActiveCount(), 0u);
    }
    EXPECT_EQ(host_.Arrived(), 0);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(BQConsentForm::AdvertsAllowed());

    OS().SetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(ChecksFinished(1));
    EXPECT_EQ(host_.Arrived(), 1);
    Frame();
    EXPECT_TRUE(PanelShown());
}

TEST_F(ConsentFormTest, NoCheckStartsDuringARunAndOneFollowsWithinFiveSecondsOfIt) {
    // An answer would end the periodic asking, so the first check is made to fail and a further
    // one stays due throughout the run.
    host_.Reply(503, "busy");
    LoadGameplay();
    ASSERT_TRUE(ChecksFinished(1));
    GM().player->gameObject()->SetActive(false);  // a run that does not end by itself
    GM().PlayGame();
    for (int i = 0; i < 20 * 60; ++i) {
        Frame();
        ASSERT_EQ(host_.Arrived(), 1);  // other feeds of the scene may be fetched meanwhile
    }
    EXPECT_EQ(host_.Arrived(), 1);

    host_.Reply(200, kOutside);
    // The state is set directly, as the inactive character does not end the run by dying.
    GM().currentState = game::GameState::Respawning;
    // The wait below allows 0.05 s on top of the interval, since whole frames need not land
    // exactly on 5 seconds.
    const double ended = E().time();
    // A check against this local host may start and end within one frame, so a request in
    // flight and one already answered both count.
    auto started = [&] { return E().downloader().ActiveCount() > 0 || host_.Arrived() > 1; };
    while (!started() && E().time() < ended + 5.05) Frame();
    EXPECT_TRUE(started()) << "no check within 5 s after the run";
    ASSERT_TRUE(ChecksFinished(2));
    EXPECT_TRUE(BQConsentForm::AdvertsAllowed());
}

TEST_F(ConsentFormTest, ChecksInFlightAreNotWaitedForAndTheLastToFinishDecides) {
    {
        // The server is already running, so the flag is set under its lock; the block frees it
        // before the scene starts to ask.
        std::lock_guard lock(host_.m);
        host_.hold = true;
    }
    LoadGameplay();
    RunSeconds(10.5);  // checks start at 0, 5 and 10 s; none has its reply
    ASSERT_TRUE(Until([&] { return host_.Arrived() == 3; }));
    EXPECT_GE(E().downloader().ActiveCount(),
              3u);  // the three checks, and maybe another feed of the scene
    EXPECT_FALSE(BQConsentForm::downloadedEEALocation);

    // Each reply differs from the one before, so the flag shows which check spoke last: true, then
    // false, then true again, hence i != 1. Releases go out in order of arrival.
    const char* replies[] = {kInside, kOutside, kInside};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        host_.Release(replies[i]);
        ASSERT_TRUE(ChecksFinished(i + 1));
        EXPECT_TRUE(BQConsentForm::downloadedEEALocation);
        EXPECT_EQ(BQConsentForm::isInEEAOrUnknown, i != 1);
    }
    // The first answer ended the periodic asking.
    RunSeconds(12);
    EXPECT_EQ(host_.Arrived(), 3);
    EXPECT_EQ(CountLogged(kSetUp), 3);
}

TEST_F(ConsentFormTest, AReplyThatIsNotTheAnswerIsAFailedCheck) {
    // Spaces are legal between JSON tokens, so the padded body below is a valid answer and only
    // its size can refuse it.
    const std::string pad(70 * 1024, ' ');
    const struct {
        const char* name;
        std::string body;
    } bad[] = {
        {"an HTML error page", "<html><body>502 Bad Gateway</body></html>"},
        {"a truncated body", R"({"is_request_in_eea_or_unknown":tr)"},
        {"an empty body", ""},
        {"the key as text", R"({"is_request_in_eea_or_unknown":"true"})"},
        {"the key as a number", R"({"is_request_in_eea_or_unknown":1})"},
        {"the key as null", R"({"is_request_in_eea_or_unknown":null})"},
        {"a JSON array", "[true]"},
        {"a JSON boolean alone", "true"},
        {"an answer past the size limit", R"({"is_request_in_eea_or_unknown":false)" + pad + "}"},
    };
    host_.Reply(503, "busy");
    LoadGameplay();
    // Running total of finished checks: the 503 is number 1, the nine bad bodies are 2 to 10 and
    // the good answer at the end is 11.
    int checks = 1;
    ASSERT_TRUE(ChecksFinished(checks));
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        host_.Reply(200, c.body);
        // Read after the reply is changed, so a higher count later proves that the new body was
        // fetched and not just that an old check finished.
        const int arrived = host_.Arrived();
        // Five seconds is the interval between checks, so one falls due per case; the asking goes
        // on only because each reply so far was refused.
        RunSeconds(5);
        ASSERT_TRUE(ChecksFinished(++checks));
        EXPECT_GT(host_.Arrived(), arrived);
        EXPECT_FALSE(BQConsentForm::downloadedEEALocation);
        EXPECT_FALSE(BQConsentForm::isInEEAOrUnknown);
        EXPECT_EQ(RegionLines(), 0);
    }
    EXPECT_TRUE(ErrorLinesBesideTheFeed().empty());

    // A real answer whose body would break the log: its lines stay one each, and short.
    const std::string forged = "{\n\"is_request_in_eea_or_unknown\": true,\r\n\"x\":\"" +
                               std::string(2000, 'a') + "\"\n}\n";
    // The body is valid JSON with line breaks between its tokens and a text of 2000 characters;
    // written to the log as it came, it would split one entry into several lines.
    host_.Reply(200, forged);
    RunSeconds(5);
    ASSERT_TRUE(ChecksFinished(++checks));
    EXPECT_TRUE(BQConsentForm::isInEEAOrUnknown);
    ASSERT_EQ(RegionLines(), 2);
    for (auto& l : log_) {
        if (l.text.rfind("isInEEAOrUnknown downloadedString: ", 0) != 0) continue;
        EXPECT_EQ(l.text.find_first_of("\r\n"), std::string::npos);
        EXPECT_LT(l.text.size(), 500u);
        EXPECT_EQ(l.text.rfind(
                      "isInEEAOrUnknown downloadedString: {\\n\"is_request_in_eea_or_unknown\"", 0),
                  0u)
            << l.text;
    }
}

TEST_F(ConsentFormTest, TheSettingsConsentButtonReopensTheForm) {
    // Both values are stored, so the form has no reason to open by itself and the later panel can
    // only come from the button.
    E().prefs().SetInt("hasPickedConsent", 1);
    E().prefs().SetInt("personalisedAdsAllowed", 1);
    LoadGameplay();
    ASSERT_TRUE(ChecksFinished(1));
    Frame();
    EXPECT_FALSE(PanelShown());

    GM().OpenSettings();
    Frame();
    auto* settings = GM().SettingsParent->GetComponent<game::SettingsMenu>();
    ASSERT_TRUE(settings->ConsentForm->gameObject()->activeInHierarchy());
    ASSERT_TRUE(settings->ConsentForm->Click());
    Frames(3);
    EXPECT_TRUE(PanelShown());  // open until answered, though a choice is stored
    // No is the opposite of the stored Yes, so the value 0 below proves that the new choice
    // replaced the old one.
    ASSERT_TRUE(Form().NoButton->Click());
    Frame();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(E().prefs().GetInt("personalisedAdsAllowed", -1), 0);
    EXPECT_FALSE(Sdk().consent());
}

}  // namespace
}  // namespace game_test
