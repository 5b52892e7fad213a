// The device services, analytics and generic calls of the game through the Java plug-ins on a
// real virtual machine: what the Java classes receive, as their files show it, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "JvmTestMachine.h"
#include "engine/ports/JavaBridge.h"
#include "platform/javabridge/ReminderSchedule.h"
#include "platform/jvm/JvmJavaBridge.h"
#include "services/DateTime.h"
#include "services/GoogleAnalyticsAndroid.h"
#include "services/NativeManagerAndroid.h"
#include "services/PluginInterface.h"
#include "services/PluginInterfaceAndroid.h"
#include "support/EngineFixture.h"

namespace jvm_test {
namespace {

using engine::JavaValue;
using services::DateTime;
using services::NativeManagerAndroid;
using services::PluginInterface;

// Read in binary, so the comparison is byte for byte. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes down each call a component makes, then passes it on to the Java object.
class RecordingObject : public engine::JavaObject {
  public:
    // The recorder shares ownership of the Java object, so it can take that object's place in a
    // component without the object being released.
    explicit RecordingObject(std::shared_ptr<engine::JavaObject> inner)
        : inner_(std::move(inner)) {}
    std::string ClassName() const override { return inner_->ClassName(); }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        // Noted before the call is passed on, so a call that throws is in the list too. The rating
        // test relies on this.
        calls.push_back(method);
        return inner_->Call(method, args);
    }
    std::vector<std::string> calls;

  private:
    std::shared_ptr<engine::JavaObject> inner_;
};

// Runs the whole engine on the Java bridge. Overrides of the base fixture's hooks swap in that
// bridge, an offline configuration and a link opener that the tests can make fail. Reminders are
// checked by reading back the file that the Java side wrote.
class JvmDeviceBridgeTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        // A machine that cannot start throws here, before any of the engine has been set up.
        TestMachine();
        EngineFixture::SetUp();
        // New York in winter: local time differs from UTC.
        OS().SetZone({"EST", std::chrono::hours(-5)});
    }
    // Offline: no download starts the network library, whose per-thread state the leak checker
    // of this program would not see (it scans no thread-local storage here).
    engine::EngineConfig MakeConfig() override {
        auto cfg = EngineFixture::MakeConfig();
        cfg.offline = true;
        return cfg;
    }
    void InstallBridge(const platform::DeviceBridgeOptions& options) override {
        platform::JvmJavaBridge::Options o;
        o.device = options;
        // The opener from the options is replaced so that no browser is started. The lambda holds
        // this fixture's address, so the bridge must not open links once the fixture is gone.
        o.device.openLink = [this](const std::string& link) {
            // This C++ exception is thrown inside a call that came from Java. The rating test
            // expects it to surface as an IllegalStateException with the same text. The link is
            // not recorded in that case.
            if (refuseLinks) throw std::runtime_error("no browser here");
            openedLinks_.push_back(link);
            return true;
        };
        o.vm = TestMachineOptions();
        std::string error;
        auto bridge = platform::JvmJavaBridge::Create(o, error);
        ASSERT_TRUE(bridge) << error;
        // The plain pointer is taken before the move, which empties the unique_ptr. The engine's
        // devices own the bridge from then on, and jvm_ is good for as long as they keep it.
        jvm_ = bridge.get();
        E().devices().InstallJavaBridge(std::move(bridge));
    }
    void ClockAt(std::int64_t utcSeconds) {
        OS().SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(utcSeconds)));
    }
    NativeManagerAndroid& Device() {
        // A cast to a reference throws std::bad_cast when the component is of another type, so a
        // test cannot go on with the wrong one.
        return dynamic_cast<NativeManagerAndroid&>(*PluginInterface::NativeInstance());
    }
    platform::ReminderSchedule::List Schedule() {
        // The C++ reader opens what the Java class wrote, so every check through here also tests
        // that the two agree on the format.
        std::string problem;
        auto list = platform::ReminderSchedule(OS().files(), dataDir_.string()).Read(problem);
        EXPECT_TRUE(list) << problem;
        // An unreadable file has already failed the EXPECT above; the empty list lets the test
        // carry on without touching an empty optional.
        return list.value_or(platform::ReminderSchedule::List{});
    }

    platform::JvmJavaBridge* jvm_ = nullptr;
    bool refuseLinks = false;
};

TEST_F(JvmDeviceBridgeTest, TheManagersAreJavaObjects) {
    EXPECT_EQ(Device().nativeManager->ClassName(), NativeManagerAndroid::kJavaClass);
    auto& analytics = dynamic_cast<services::GoogleAnalyticsAndroid&>(
        *PluginInterface::GoogleAnalyticsInstance());
    EXPECT_EQ(analytics.googleAnalyticsJava->ClassName(),
              services::GoogleAnalyticsAndroid::kJavaClass);
    EXPECT_TRUE(Logged("BQ game services awake"));
    EXPECT_TRUE(Logged("BQ google analytics awake"));
}

TEST_F(JvmDeviceBridgeTest, TheMinuteBoundaryAndTheTriggerTextReachTheJavaSchedule) {
    // 2024-01-01 12:00 UTC is 07:00 in New York.
    ClockAt(1704110400);
    const DateTime now = DateTime::Now();
    // The limit is strict: a reminder exactly 60 seconds ahead is dropped, and a single tick more
    // is enough to keep it.
    const struct {
        const char* name;
        DateTime when;
        bool scheduled;
    } cases[] = {
        {"exactly a minute ahead", now.AddMinutes(1), false},
        {"a tick later", DateTime::FromTicks(now.AddMinutes(1).ticks() + 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so the size below is 0 or 1 for this case alone.
        Device().CancelNotifications();
        Device().SetNotification(1, c.when, "t", "c");
        EXPECT_EQ(Schedule().size(), c.scheduled ? 1u : 0u);
    }
    // The local 2024-01-02 00:00:00 travels as the Unix time of that moment in UTC.
    Device().SetNotification(7, DateTime::FromParts(2024, 1, 2, 0, 0, 0), "Skypaw Bounce",
                             "Your pets miss you \xf0\x9f\x90\xb6");
    const auto list = Schedule();
    // The second case left its reminder with id 1 in place, so the new one with id 7 is the second
    // entry.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 7);
    // 1704153600 is 1704110400 + 43200, which is midnight of 2 January in UTC. The figures of the
    // date are taken as they stand, with no five hours added for New York.
    EXPECT_EQ(list[1].trigger, 1704153600);
    EXPECT_EQ(list[1].repeatHours, 0);
    EXPECT_EQ(list[1].title, "Skypaw Bounce");
    EXPECT_EQ(list[1].contents, "Your pets miss you \xf0\x9f\x90\xb6");
}

TEST_F(JvmDeviceBridgeTest, ARepeatOf24HoursArrivesAsTheTextThatJavaReadsAs24) {
    ClockAt(1704110400);
    Device().SetNotificationRepeating(2, DateTime::FromParts(2024, 1, 2, 0, 0, 0), 24, "T", "C");
    const auto list = Schedule();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].repeatHours, 24);
    // The same number as for the single reminder at this date: repeating changes repeatHours and
    // leaves the first trigger alone.
    EXPECT_EQ(list[0].trigger, 1704153600);
    // A frequency Java refuses is raised to the caller with Java's message.
    try {
        // The time is two hours ahead and acceptable, so the frequency of 0 is what gets refused.
        // The exception passes through the component to the caller, unlike failures of rating and
        // analytics, which are logged.
        Device().SetNotificationRepeating(3, DateTime::Now().AddHours(2), 0, "T", "C");
        ADD_FAILURE() << "no exception";
    } catch (const engine::JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.IllegalArgumentException: repeat frequency 0");
    }
    // The refused reminder left nothing behind; the one with id 2 is still there.
    EXPECT_EQ(Schedule().size(), 1u);
}

TEST_F(JvmDeviceBridgeTest, TheJavaScheduleKeepsToTheRulesOfTheFile) {
    ClockAt(1704110400);
    const auto file = dataDir_ / "notifications.json";
    // A damaged file counts as no reminders, with a warning, and is written afresh.
    std::ofstream(file) << "[{\"id\": 1, \"trigger\": ";
    Device().SetNotification(4, DateTime::Now().AddHours(24), "t", "c");
    EXPECT_TRUE(LoggedContaining("notifications.json is not a list of reminders"));
    // A count of 1 shows that nothing was salvaged from the broken text and that the new reminder
    // was still saved.
    ASSERT_EQ(Schedule().size(), 1u);

    // A schedule larger than a reader takes is refused; the file there stands.
    const std::string before = ReadFile(file);
    try {
        // The contents alone are 300000 characters, which takes the schedule past its limit. The
        // message speaks of 2 reminders because the size is judged with the new one added to the
        // one on file.
        Device().SetNotification(5, DateTime::Now().AddHours(24), "t", std::string(300000, 'x'));
        ADD_FAILURE() << "no exception";
    } catch (const engine::JavaException& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("java.io.IOException: the schedule of 2 reminders", 0), 0u)
            << e.what();
    }
    // Byte for byte the same, so the refusal comes before the old schedule is touched.
    EXPECT_EQ(ReadFile(file), before);

    // A link planted under the file's name is not followed.
    const auto elsewhere = dataDir_ / "elsewhere.txt";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(elsewhere) << "mine";
    // create_symlink fails if the name is taken, so the real file has to go first.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(elsewhere, file);
    EXPECT_THROW(Device().SetNotification(6, DateTime::Now().AddHours(24), "t", "c"),
                 engine::JavaException);
    EXPECT_EQ(ReadFile(elsewhere), "mine");
}

TEST_F(JvmDeviceBridgeTest, PermissionMakesNoJavaCallAndRatingCountsOnlyAReturnedCall) {
    auto rec = std::make_shared<RecordingObject>(Device().nativeManager);
    // The recorder replaces the component's own Java object, so the calls made from here on go
    // through it and still reach Java.
    Device().nativeManager = rec;
    Device().RequestNotificationPermission();
    EXPECT_TRUE(rec->calls.empty());

    // The link opener fails inside Java's call: the rating is not counted, the log says why.
    refuseLinks = true;
    // Nothing is thrown to the caller here: the failure ends up in the log, and hasRated stays
    // false so that a later attempt can still count.
    Device().OpenStoreToRate();
    EXPECT_FALSE(Device().hasRated);
    EXPECT_TRUE(
        LoggedContaining("openStoreToRate failed: java.lang.IllegalStateException: no "
                         "browser here"));
    refuseLinks = false;
    Device().OpenStoreToRate();
    EXPECT_TRUE(Device().hasRated);
    Device().OpenStoreToApp("market://details?id=com.other.game");
    // Two links for three Java calls, as the refused attempt threw before it was recorded. The
    // market: link reaches the opener as a web address of the store with the same id.
    EXPECT_EQ(openedLinks_,
              (std::vector<std::string>{"http://store.test/store/apps/details?id=com.skypaw.bounce",
                                        "http://store.test/store/apps/details?id=com.other.game"}));
    EXPECT_EQ(rec->calls,
              (std::vector<std::string>{"openStoreToRate", "openStoreToRate", "openStoreToApp"}));
}

TEST_F(JvmDeviceBridgeTest, GenericCallsWithNoArgumentsCallTheMethodWithNone) {
    ClockAt(1704110400);
    Device().SetNotification(1, DateTime::Now().AddHours(24), "t", "c");
    ASSERT_EQ(Schedule().size(), 1u);
    auto* platform = PluginInterface::Instance();
    const std::string cls = NativeManagerAndroid::kJavaClass;
    platform->CallNativeCode(cls, "clearNotifications", {});
    EXPECT_TRUE(Schedule().empty());
    // No overload takes an int, and the extra argument is not silently dropped.
    EXPECT_THROW(platform->CallNativeCode(cls, "clearNotifications", {1}), engine::JavaException);
    // The template argument states which type the result is expected to hold, here an object
    // reference and below an int.
    auto manager = platform->CallStaticNativeCode<std::shared_ptr<engine::JavaObject>>(
        cls, "getInstance", {services::PluginInterfaceAndroid::CurrentActivity()});
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->ClassName(), cls);
    // A value comes back as its type; the analytics manager counts what this engine logged.
    PluginInterface::GoogleAnalyticsInstance()->LogPageView("Shop");
    // The page view just logged is the single line so far. The next check compares the bridge's
    // count with the one the Java manager gives itself.
    EXPECT_EQ(jvm_->AnalyticsLines(), 1);
    EXPECT_EQ(platform->CallNativeCode<int>(services::GoogleAnalyticsAndroid::kJavaClass,
                                            "linesWritten", {}),
              jvm_->AnalyticsLines());
}

TEST_F(JvmDeviceBridgeTest, TheGenericCallsLetGoOfTheirReferencesAlsoWhenTheyFail) {
    Device();  // the Java manager is made with the component
    auto* platform = PluginInterface::Instance();
    const std::string cls = NativeManagerAndroid::kJavaClass;
    // Two calls that succeed and three that fail, so the references are counted on the early exits
    // as well as on the normal path.
    auto round = [&] {
        platform->CallNativeCode(cls, "clearNotifications", {});
        EXPECT_TRUE(platform->CallStaticNativeCode<std::shared_ptr<engine::JavaObject>>(
            cls, "getInstance", {services::PluginInterfaceAndroid::CurrentActivity()}));
        EXPECT_THROW(platform->CallNativeCode(cls, "noSuchMethod", {std::string("x")}),
                     engine::JavaException);
        EXPECT_THROW(platform->CallStaticNativeCode("com.example.Missing", "instance", {}),
                     engine::JavaException);
        EXPECT_THROW(platform->CallNativeCode(cls, "StartRepeatingNotification",
                                              {1, std::string("x"), std::string("24"),
                                               std::string("t"), std::string("c")}),
                     engine::JavaException);
    };
    // The first round runs before the count, so whatever is looked up once and kept is part of the
    // starting figure and not taken for a leak.
    round();
    const References before = CountReferences();
    // A single reference lost per round would show up as a difference of 1000.
    for (int i = 0; i < 1000; ++i) round();
    const References after = CountReferences();
    EXPECT_EQ(after.globals, before.globals);
    EXPECT_EQ(after.locals, before.locals);
}

TEST_F(JvmDeviceBridgeTest, AReminderThatFallsDueWhileTheGameRunsIsTakenOffTheJavaSchedule) {
    ClockAt(1704110400);
    Device().SetNotification(1, DateTime::Now().AddHours(24), "Skypaw Bounce", "Come back");
    // The engine runs with the reminder still ahead, which shows that merely polling does not
    // remove it.
    RunSeconds(2);
    EXPECT_EQ(Schedule().size(), 1u);
    // The clock jumps a day and five seconds, 86405 seconds, instead of running through them; the
    // next two seconds give the engine the chance to notice.
    ClockAt(1704110400 + 24 * 3600 + 5);
    RunSeconds(2);
    EXPECT_TRUE(Schedule().empty());
    EXPECT_TRUE(LoggedContaining("Reminder due: Skypaw Bounce: Come back"));
}

TEST_F(JvmDeviceBridgeTest, AnalyticsReachTheFileWithTheirTextsAndValue) {
    auto* analytics = PluginInterface::GoogleAnalyticsInstance();
    // The label has accents, quotes and a character outside the BMP, so it tests both the text
    // conversion and the quoting in the file. A value of 1 << 40 does not fit a 32-bit int and
    // would come back changed if it were narrowed on the way.
    analytics->LogEvent("Shop", "Purchase", "Chapeau \xc3\xa9t\xc3\xa9 \"\xf0\x9f\x90\xb6\"",
                        std::int64_t{1} << 40);
    analytics->LogPageView("Settings");
    analytics->Dispatch();
    const auto hits = AnalyticsHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].category, "Shop");
    EXPECT_EQ(hits[0].action, "Purchase");
    EXPECT_EQ(hits[0].label, "Chapeau \xc3\xa9t\xc3\xa9 \"\xf0\x9f\x90\xb6\"");
    EXPECT_EQ(hits[0].value, std::int64_t{1} << 40);
    EXPECT_EQ(hits[1].page, "Settings");
    EXPECT_EQ(jvm_->AnalyticsLines(), 2);

    // The folder gone, the Java manager's write fails: logged with Java's exception, not thrown.
    std::filesystem::remove_all(dataDir_);
    // With no folder the Java write raises an IOException. Analytics must not disturb the game, so
    // the component catches it and writes a log line.
    EXPECT_NO_THROW(analytics->LogEvent("Player", "Died", "", 0));
    EXPECT_TRUE(LoggedContaining("GoogleAnalyticsAndroid: logEvent failed: java.io.IOException: "));
    // Put back so that whatever runs after the test body finds its data folder again.
    std::filesystem::create_directories(dataDir_);
}

}  // namespace
}  // namespace jvm_test
