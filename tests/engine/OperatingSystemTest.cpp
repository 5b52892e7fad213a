// What the engine asks of the operating system, through the headless system tests and tools drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "platform/headless/HeadlessSystem.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

using namespace engine;
using namespace std::chrono;

namespace {

using OperatingSystemTest = testing_support::EngineFixture;

TEST_F(OperatingSystemTest, OnlyWebAndStoreLinksReachTheSystem) {
    // The scheme is matched at the very start of the text and by exact case, so a leading space or
    // capitals are enough for a refusal, and so is an empty link.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/terms", true},
        {"http://127.0.0.1:8765/privacy", true},
        {"market://details?id=com.example", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"HTTPS://example.com", false},
        {" https://example.com", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const auto& [url, opens] : cases) {
        EXPECT_EQ(E().app().OpenURL(url), opens) << url;
        if (opens) expected.push_back(url);
    }
    // Comparing the whole list checks the order as well, and shows that no refused link was passed
    // on.
    EXPECT_EQ(OS().openedLinks(), expected);
    EXPECT_TRUE(
        LoggedContaining("OpenURL refused a link that is not http, https or market: javascript:"));
}

TEST_F(OperatingSystemTest, StoreLinksOpenTheStoreSiteWhereNoStoreTakesThemAndFailuresAreCounted) {
    const std::string site = "http://127.0.0.1:8765";
    // Without a store app, a market link has its scheme replaced by the store site plus
    // /store/apps/, while web links stay as they are. With no site set, the market link is passed
    // on unchanged. A refused scheme and a system that cannot open links both count as unopened.
    const struct {
        bool storeApp, opener;
        std::string site, url, opened;  // opened: "" when nothing opens
    } cases[] = {
        {true, true, site, "market://details?id=com.a", "market://details?id=com.a"},
        {false, true, site, "market://details?id=com.a", site + "/store/apps/details?id=com.a"},
        {false, true, site, "https://example.com/tos", "https://example.com/tos"},
        {false, true, "", "market://details?id=com.a", "market://details?id=com.a"},
        {false, false, site, "market://details?id=com.a", ""},
        {true, true, site, "javascript:alert(1)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + (c.storeApp ? " with a store app" : " without a store app"));
        OS().SetStoreLinks(c.storeApp);
        OS().SetLinkOpener(c.opener);
        E().app().storeSite = c.site;
        // One engine serves all the cases, so the list and the counter keep growing; only the
        // difference from these starting values belongs to the current case.
        const std::size_t before = OS().openedLinks().size();
        const int unopened = E().app().unopenedLinks();
        EXPECT_EQ(E().app().OpenURL(c.url), !c.opened.empty());
        if (c.opened.empty()) {
            EXPECT_EQ(OS().openedLinks().size(), before);
            EXPECT_EQ(E().app().unopenedLinks(), unopened + 1);
        } else {
            // This has to stop the test on failure, because back() on an empty list is undefined.
            ASSERT_EQ(OS().openedLinks().size(), before + 1);
            EXPECT_EQ(OS().openedLinks().back(), c.opened);
            EXPECT_EQ(E().app().unopenedLinks(), unopened);
        }
    }
}

TEST_F(OperatingSystemTest, ReachabilityComesFromTheSystemUnlessTheEngineIsOffline) {
    for (auto r :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        OS().SetReachability(r);
        EXPECT_EQ(E().app().internetReachability(), r);
        // Carrier data counts as online just as a local network does.
        EXPECT_EQ(E().app().online(), r != NetworkReachability::NotReachable);
    }
    // The system still reports a local network from the last round of the loop, so the answers
    // below can come only from the offline flag.
    AppFacts offline(OS(), true);
    EXPECT_EQ(offline.internetReachability(), NetworkReachability::NotReachable);
    EXPECT_FALSE(offline.online());
}

TEST_F(OperatingSystemTest, ASetClockStandsStillAndLocalTimeIsShiftedByTheZone) {
    auto noon = sys_days{year{2024} / January / 2} + hours{12};
    OS().SetNow(noon);
    OS().SetZone({"XST", hours{-5}});
    EXPECT_EQ(E().os().Now(), noon);
    Frames(30);
    EXPECT_EQ(E().os().Now(), noon);  // game frames do not move the wall clock
    // Both sides are reduced to their distance from the epoch: 12:00 shifted by -5 hours reads
    // 07:00.
    EXPECT_EQ(E().os().LocalNow().time_since_epoch(), (noon - hours{5}).time_since_epoch());
    OS().Advance(minutes{90});
    EXPECT_EQ(E().os().Now(), noon + minutes{90});
    EXPECT_EQ(E().os().ZoneAt(noon).name, "XST");
}

// The sign in a TZ rule is reversed: TST-1 lies one hour ahead of UTC, and the summer name without
// an offset of its own is one hour further ahead.
TEST(HeadlessSystemTest, TheMachinesZoneFollowsSummerTime) {
    // A rule of its own, so the test needs no zone database: UTC+1, +2 from late March to late
    // October.
    testsupport::ScopedEnv tz("TZ", "TST-1TDT,M3.5.0,M10.5.0/3");
    ::tzset();
    platform::HeadlessSystem os;
    struct Case {
        sys_seconds moment;
        const char* name;
        seconds offset;
    };
    // The last moment is already midnight of the next year in local time, so the lookup has to
    // hold across the turn of the year too.
    const std::vector<Case> cases = {
        {sys_days{year{2024} / January / 15}, "TST", hours{1}},
        {sys_days{year{2024} / July / 15}, "TDT", hours{2}},
        {sys_days{year{2024} / December / 31} + hours{23}, "TST", hours{1}},
    };
    for (const auto& c : cases) {
        // The zone is asked for the given moment, not for today, so the results do not depend on
        // when the test runs.
        auto zone = os.ZoneAt(c.moment);
        EXPECT_EQ(zone.name, c.name);
        EXPECT_EQ(zone.utcOffset, c.offset);
    }
    // Unset, the clock is the machine's.
    auto before = system_clock::now();
    // The reading is bracketed by two of the machine's clock, since its exact value cannot be
    // known.
    auto now = os.Now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, system_clock::now());
}

TEST(HeadlessSystemTest, TheDefaultDataFolderFollowsTheDesktopConvention) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // An empty XDG_DATA_HOME is treated like an unset one and falls back to HOME. With neither
    // set, the folder is relative to the working directory.
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/pat", "/xdg/data/skypaw-bounce"},
        {"", "/home/pat", "/home/pat/.local/share/skypaw-bounce"},
        {nullptr, "/home/pat", "/home/pat/.local/share/skypaw-bounce"},
        {nullptr, nullptr, "./skypaw-data"},
    };
    testsupport::ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    for (const auto& c : cases) {
        // Each case sets or clears both variables, so nothing carries over from the case before.
        c.xdg ? xdg.Set(c.xdg) : xdg.Unset();
        c.home ? home.Set(c.home) : home.Unset();
        auto os = std::make_shared<platform::HeadlessSystem>();
        EXPECT_EQ(os->DefaultDataFolder(), c.folder);
        EngineConfig config;
        config.os = os;
        config.memoryPrefs = true;  // nothing is created there
        // The config names no folder, so the engine has to take the system's default. The engine
        // ends with each round, before the next one is built.
        Engine e(config);
        EXPECT_EQ(e.dataDir(), c.folder);
    }
}

TEST(EngineStartTest, AnEngineNeedsAnOperatingSystem) {
    EngineConfig config;
    config.memoryPrefs = true;
    // A constructor that throws never gets its destructor run, so the next check makes sure the
    // failed engine did not stay registered as the current one.
    EXPECT_THROW(Engine e(config), std::logic_error);
    EXPECT_EQ(Engine::TryGet(), nullptr);
}

}  // namespace
