// Return reminders: cleared at the start, three scheduled at the first departure of a run, and
// the time of the last departure or return kept in the stored text form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/SceneObject.h"
#include "engine/ports/OperatingSystem.h"
#include "services/DateTime.h"
#include "services/NativeManagerAndroid.h"
#include "services/ShowNotification.h"
#include "support/EngineFixture.h"

namespace game_test {
namespace {

using services::DateTime;
using services::ShowNotification;

// The clock stands still at 10:00 local time unless Later moves it, so the expected texts and
// triggers are exact.
class ReturnRemindersTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Berlin in winter; 2024-03-05 09:00:00 UTC is 10:00 there.
        OS().SetZone({"CET", std::chrono::hours(1)});
        OS().SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1709629200)));
    }
    void Later(int hours) { OS().Advance(std::chrono::hours(hours)); }
    // The component acts on its first frame: it reads the stored time and clears old reminders.
    // Calling this again in the same engine plays the part of the next start of the game.
    ShowNotification* StartComponent() {
        auto* c = engine::SceneObject::Create("ShowNotification")->AddComponent<ShowNotification>();
        Frame();
        return c;
    }
    // Reads the platform plugin's own list, so the tests see what was handed over and not what the
    // component believes it scheduled.
    const std::vector<platform::NotificationManagerPlugin::Reminder>& Schedule() {
        return Bridge().notifications().schedule();
    }
    // Turns a local wall-clock hour into the number that a reminder's trigger is compared with.
    // The text must begin with a decimal number, or stoll throws.
    static std::int64_t LocalSeconds(int y, int mo, int d, int h) {
        return std::stoll(
            services::NativeManagerAndroid::TriggerText(DateTime::FromParts(y, mo, d, h, 0, 0)));
    }
};

TEST_F(ReturnRemindersTest, TheStoredTimeTextRoundTrips) {
    // The parts are not padded, so March is "3" and not "03". The other two rows are the default
    // DateTime and the last second of year 9999.
    const struct {
        DateTime time;
        const char* text;
    } cases[] = {
        {DateTime::FromParts(2024, 3, 5, 7, 8, 9), "2024/3/5/7/8/9"},
        {DateTime(), "1/1/1/0/0/0"},
        {DateTime::FromParts(9999, 12, 31, 23, 59, 59), "9999/12/31/23/59/59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShowNotification::TimeText(c.time), c.text);
        // The vector is filled by the parser and is new for each case, so the size of 6 counts
        // only this text: year, month, day, hour, minute and second.
        std::vector<std::string> parts;
        EXPECT_EQ(ShowNotification::ParseTimeText(c.text, parts), c.time);
        EXPECT_EQ(parts.size(), 6u);
    }
}

TEST_F(ReturnRemindersTest, APauseAtTenSchedulesOneThreeAndSevenDaysAhead) {
    auto* n = StartComponent();
    E().SetPaused(true);
    ASSERT_EQ(Schedule().size(), 3u);
    // The pause comes on 5 March at 10:00, so one, three and seven days later are 6, 8 and 12
    // March at the same hour.
    const std::int64_t at[] = {LocalSeconds(2024, 3, 6, 10), LocalSeconds(2024, 3, 8, 10),
                               LocalSeconds(2024, 3, 12, 10)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Reminder ids start at 1 while notifs starts at 0, so the reminder with id 1 carries
        // notifs[0].
        EXPECT_EQ(Schedule()[static_cast<std::size_t>(i)].id, i + 1);
        EXPECT_EQ(Schedule()[static_cast<std::size_t>(i)].trigger, at[i]);
        EXPECT_EQ(Schedule()[static_cast<std::size_t>(i)].title, "Skypaw Bounce");
        EXPECT_EQ(Schedule()[static_cast<std::size_t>(i)].contents,
                  n->notifs[static_cast<std::size_t>(i)]);
    }
    // The stored text is local time: 10 here, although the clock was set to 09:00 UTC.
    EXPECT_EQ(E().prefs().GetString("notifLastTime"), "2024/3/5/10/0/0");
    EXPECT_FALSE(E().prefs().HasUnsavedChanges());
}

// The clock runs 10:00 pause, 11:00 resume, 12:00 pause. Each step stores its time, but only the
// first pause schedules.
TEST_F(ReturnRemindersTest, OneRunSchedulesOnceStoresEachTimeAndClearsOnlyAtTheNextStart) {
    StartComponent();
    E().SetPaused(true);
    Later(1);
    E().SetPaused(false);  // resuming clears nothing
    EXPECT_EQ(Schedule().size(), 3u);
    EXPECT_EQ(E().prefs().GetString("notifLastTime"), "2024/3/5/11/0/0");
    EXPECT_FALSE(E().prefs().HasUnsavedChanges());  // and the resume's time is written
    Later(1);
    E().SetPaused(true);
    EXPECT_EQ(E().prefs().GetString("notifLastTime"), "2024/3/5/12/0/0");
    EXPECT_EQ(CountLogged("Start Notification code"), 3);
    // The first departure's reminders stand.
    EXPECT_EQ(Schedule()[0].trigger, LocalSeconds(2024, 3, 6, 10));

    E().SetPaused(false);
    StartComponent();  // the player is back: everything goes
    EXPECT_TRUE(Schedule().empty());
    // The clock has not moved since the 12:00 pause, so the stored time equals the present one and
    // the difference logged below is zero. The stored text is unpadded, while the parsed times are
    // logged with padding.
    EXPECT_TRUE(Logged("lastTimeString:2024/3/5/12/0/0"));
    EXPECT_TRUE(Logged("lastTime:2024-03-05 12:00:00"));
    EXPECT_TRUE(Logged("nowTime:2024-03-05 12:00:00"));
    EXPECT_TRUE(Logged("Time: 00:00:00"));
}

TEST_F(ReturnRemindersTest, QuittingWithoutAPauseSchedulesAndStores) {
    StartComponent();
    E().Quit();
    EXPECT_EQ(Schedule().size(), 3u);
    EXPECT_EQ(E().prefs().GetString("notifLastTime"), "2024/3/5/10/0/0");
    // The schedule is in its file for the next start of the game.
    RestartEngine();
    // The schedule is read before any component starts, since a start would clear it.
    EXPECT_EQ(Bridge().notifications().schedule().size(), 3u);
}

// Without a stored text the default DateTime is used, and this ordinary case must not log an
// error.
TEST_F(ReturnRemindersTest, AFirstStartTakesTheZeroDateTime) {
    StartComponent();
    EXPECT_TRUE(Logged("lastTimeString:1/1/1/0/0/0"));
    EXPECT_TRUE(Logged("lastTime:0001-01-01 00:00:00"));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(ReturnRemindersTest, AStoredTextThatIsNoDateTimeStillClearsTheReminders) {
    // The texts fail in different ways, among them five parts instead of six, a month of 13, a
    // letter for the seconds and a 30 February, which passes a plain range check of 1 to 31.
    for (const char* stored :
         {"2024/3/5/7/8", "2024/13/5/7/8/9", "2024/3/5/7/8/x", "", "2024/2/30/0/0/0"}) {
        SCOPED_TRACE(stored);
        E().prefs().SetString("notifLastTime", stored);
        StartComponent();
        E().Quit();  // leaves reminders in the schedule
        RestartEngine();
        // The quit stored a valid time over the bad text, so it has to be planted again for the
        // start under test.
        E().prefs().SetString("notifLastTime", stored);
        // Only the second start may supply the lines checked below.
        log_.clear();
        StartComponent();
        EXPECT_TRUE(Schedule().empty());
        EXPECT_TRUE(LoggedContaining("is no date-time"));
        EXPECT_TRUE(Logged("lastTime:0001-01-01 00:00:00"));
        EXPECT_TRUE(ErrorLines().empty());
    }
}

TEST_F(ReturnRemindersTest, AHostileStoredTextIsEscapedAndCutInTheLog) {
    // About a million bytes, all NUL except for a 0xff at each third position, a byte that never
    // occurs in UTF-8.
    std::string stored(1u << 20, '\0');
    for (std::size_t i = 0; i < stored.size(); i += 3) stored[i] = '\xff';
    // The front looks like a date and then breaks the line and sends a terminal escape. Logged
    // raw, it could pass for a separate log line or clear the screen.
    stored.replace(0, 20, "2024/3/5\n\x1b[2Jforged");
    E().prefs().SetString("notifLastTime", stored);
    log_.clear();
    StartComponent();
    EXPECT_TRUE(LoggedContaining("is no date-time"));
    ExpectLogPrintable(1000);
}

}  // namespace
}  // namespace game_test
