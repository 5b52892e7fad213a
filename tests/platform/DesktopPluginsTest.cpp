// The desktop's stand-ins of the Android plug-ins: the schedule file, due reminders, the
// analytics file and its rotation, and the bridge's errors for what does not exist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "engine/ports/OperatingSystem.h"
#include "platform/javabridge/DesktopNotifier.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

namespace platform_test {
namespace {

using engine::JavaException;
using engine::JavaValue;
using platform::AnalyticsManagerPlugin;
using platform::NotificationManagerPlugin;

// Drives the notification and analytics plug-ins through the bridge by method name and typed
// arguments, then checks their lists and counters and the files they leave in the fixture's data
// folder. Time is the fixture's: a test sets the clock, lets the engine run for some seconds and
// looks at what fell due. What must survive a start is checked by restarting the engine and asking
// the bridge for its plug-ins again. Refused calls have to surface as JavaException.
class DesktopPluginsTest : public testing_support::EngineFixture {
  protected:
    // Whole seconds since the system clock's epoch, the same scale as the decimal texts given as
    // triggers, so the two can be compared directly.
    void ClockAt(std::int64_t utcSeconds) {
        OS().SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(utcSeconds)));
    }
    std::filesystem::path SchedulePath() const {
        return dataDir_ / NotificationManagerPlugin::kScheduleFile;
    }
    // The id goes in as an int and the time as a text. The types matter: the same call with the id
    // as a text is refused.
    static void Start(NotificationManagerPlugin& n, int id, const std::string& when) {
        n.Call("startNotification",
               {id, when, std::string("Title ") + std::to_string(id), std::string("Text")});
    }
    // A last line without a newline counts too, and a file that cannot be opened counts as 0.
    static int Lines(const std::filesystem::path& p) {
        std::ifstream in(p);
        int n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }
};

TEST_F(DesktopPluginsTest, TheScheduleIsRewrittenWholeAndReadBackAtTheNextStart) {
    auto& n = Bridge().notifications();
    Start(n, 1, "2000000000");
    Start(n, 2, "2000003600");
    Start(n, 1, "2000007200");  // the same id replaces the first
    n.Call("StartRepeatingNotification", {3, std::string("2000000000"), std::string("24"),
                                          std::string("R"), std::string("every day")});
    EXPECT_TRUE(std::filesystem::exists(SchedulePath()));
    EXPECT_FALSE(std::filesystem::exists(SchedulePath().string() + ".tmp"));

    RestartEngine();
    // Fetched anew after the restart; the reference taken before it is not used again.
    const auto& s = Bridge().notifications().schedule();
    ASSERT_EQ(s.size(), 3u);
    // A replaced reminder moves to the end instead of keeping its place: the calls for 1, 2, 1 and
    // 3 leave the order 2, 1, 3.
    EXPECT_EQ(s[0].id, 2);
    EXPECT_EQ(s[1].id, 1);
    EXPECT_EQ(s[1].trigger, 2000007200);
    EXPECT_EQ(s[2].repeatHours, 24);
    EXPECT_EQ(s[2].contents, "every day");
}

TEST_F(DesktopPluginsTest, ADamagedScheduleFileIsReadAsFarAsItMakesSense) {
    const struct {
        const char* name;
        const char* text;
        std::size_t kept;
    } cases[] = {
        {"not JSON", "{{{", 0},
        {"not a list", "{\"id\":1}", 0},
        {"one entry damaged",
         "[{\"id\":1,\"trigger\":5,\"title\":\"a\",\"contents\":\"b\"},{\"id\":\"x\"},"
         "{\"id\":2,\"trigger\":6,\"repeatHours\":-4,\"title\":\"c\",\"contents\":\"d\"}]",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // engine restarts.
        std::ofstream(SchedulePath(), std::ios::trunc) << c.text;
        // Emptied for each case, so that lines logged before it do not count in the check for
        // errors.
        log_.clear();
        RestartEngine();
        EXPECT_EQ(Bridge().notifications().schedule().size(), c.kept);
        // In the last case entries 1 and 2 are kept and the one with a text as id is dropped; the
        // -4 hours of entry 2 are read as 0, a reminder that does not repeat.
        for (const auto& r : Bridge().notifications().schedule()) EXPECT_EQ(r.repeatHours, 0);
        EXPECT_TRUE(ErrorLines().empty());
    }
}

TEST_F(DesktopPluginsTest, BadTextsAreTheBridgesErrorAndChangeNothing) {
    auto& n = Bridge().notifications();
    // In turn: no digits, a letter after digits, a leading space, a number beyond 64 bits and a
    // fraction. A time is accepted only when the whole text is one integer that fits.
    for (const char* when : {"", "12a", " 5", "99999999999999999999", "1.5"}) {
        SCOPED_TRACE(when);
        EXPECT_THROW(Start(n, 1, when), JavaException);
    }
    // The time is valid here; a repeat of 0 hours is what gets refused, as it could never move on
    // to a later moment.
    EXPECT_THROW(n.Call("StartRepeatingNotification", {1, std::string("5"), std::string("0"),
                                                       std::string("t"), std::string("c")}),
                 JavaException);
    EXPECT_THROW(n.Call("startNotification",
                        {std::string("1"), std::string("5"), std::string("t"), std::string("c")}),
                 JavaException);
    EXPECT_TRUE(n.schedule().empty());
}

TEST_F(DesktopPluginsTest, DueRemindersAreShownOnceAndRepeatsMoveOn) {
    OS().SetZone({"UTC", std::chrono::seconds(0)});
    ClockAt(1000000);
    auto& n = Bridge().notifications();
    Start(n, 1, "1000100");
    n.Call("StartRepeatingNotification", {2, std::string("1000050"), std::string("1"),
                                          std::string("Daily"), std::string("again")});
    RunSeconds(2);
    // The triggers lie 50 and 100 seconds after the clock's 1000000, so nothing is due yet.
    EXPECT_EQ(n.delivered(), 0);

    // Past both, and past two repeats of the second: one notice for the moment, the repeat
    // that fell due last; the one-off it outdates is dropped.
    ClockAt(1000100 + 3600 * 2);
    RunSeconds(1.5);
    EXPECT_EQ(n.delivered(), 1);
    EXPECT_TRUE(Logged("Reminder due: Daily: again (not shown: tests show none)"));
    ASSERT_EQ(n.schedule().size(), 1u);
    // The clock stands at 1007300. The repeat fell due at 1000050, 1003650 and 1007250, so the
    // next moment still ahead is 1010850, three hours after the first.
    EXPECT_EQ(n.schedule()[0].trigger, 1000050 + 3 * 3600);
    RunSeconds(3);
    EXPECT_EQ(n.delivered(), 1);
}

TEST_F(DesktopPluginsTest, AnalyticsMoveAsideAtOneMebibyteAndLoseNoLine) {
    auto& a = Bridge().analytics();
    const std::string label(1000, 'x');
    // At a little over 1000 bytes a line this passes the limit once and stays well short of
    // passing it twice, so two files hold all the lines.
    const int total = 1200;  // about 1.2 MiB of lines
    for (int i = 0; i < total; ++i)
        a.Call("logEvent", {std::string("Shop"), std::string("Use"), label, std::int64_t{i}});
    const auto current = dataDir_ / AnalyticsManagerPlugin::kFile;
    const auto rotated = dataDir_ / AnalyticsManagerPlugin::kRotatedFile;
    ASSERT_TRUE(std::filesystem::exists(rotated));
    EXPECT_LE(std::filesystem::file_size(rotated), AnalyticsManagerPlugin::kRotateBytes);
    EXPECT_LT(std::filesystem::file_size(current), AnalyticsManagerPlugin::kRotateBytes);
    // The sum shows that the move neither dropped nor doubled the line that caused it.
    EXPECT_EQ(Lines(current) + Lines(rotated), total);
    EXPECT_EQ(a.linesWritten(), total);
}

TEST_F(DesktopPluginsTest, UnknownNamesAreTheBridgesErrors) {
    auto& b = Bridge();
    auto activity =
        b.GetStatic(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivity);
    EXPECT_THROW(b.GetStatic(engine::JavaBridge::kPlayerClass, "nothing"), JavaException);
    EXPECT_THROW(b.GetStatic("com.example.Nothing", "currentActivity"), JavaException);
    EXPECT_THROW(b.CallStatic("com.example.Nothing", "getInstance", {activity}), JavaException);
    // Method names are matched with their case, here and for LogEvent below.
    EXPECT_THROW(b.CallStatic(NotificationManagerPlugin::kClass, "getinstance", {activity}),
                 JavaException);
    EXPECT_THROW(
        b.CallStatic(AnalyticsManagerPlugin::kClass, "getInstance", {activity, std::string()}),
        JavaException);
    auto analytics =
        b.CallStatic(AnalyticsManagerPlugin::kClass, "getInstance", {activity, std::string("key")});
    // The reference points into the object that analytics holds, so analytics has to outlive it.
    auto& object = *std::get<std::shared_ptr<engine::JavaObject>>(analytics);
    EXPECT_THROW(object.Call("LogEvent", {}), JavaException);
    EXPECT_THROW(object.Call("logPageView", {1}), JavaException);
    // A long takes an int, as in a Java call.
    EXPECT_NO_THROW(
        object.Call("logEvent", {std::string("a"), std::string("b"), std::string("c"), 3}));
}

TEST_F(DesktopPluginsTest, WithoutASessionBusNotificationsSayWhy) {
    testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS");
    busAddress.Unset();
    std::string why;
    EXPECT_FALSE(platform::DesktopNotifier::Notify("t", "b", why));
    EXPECT_EQ(why, "no session bus");
    // An address where nothing listens.
    busAddress.Set("unix:path=" + (dataDir_ / "no-bus").string());
    // Cleared so that the reason checked below can only come from the second attempt.
    why.clear();
    EXPECT_FALSE(platform::DesktopNotifier::Notify("t", "b", why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace platform_test
