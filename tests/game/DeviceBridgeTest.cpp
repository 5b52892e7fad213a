// The device services and analytics over the desktop bridge: the exact calls and texts the
// plug-ins receive, and failures that must not stop the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "engine/ports/OperatingSystem.h"
#include "services/DateTime.h"
#include "services/GoogleAnalytics.h"
#include "services/GoogleAnalyticsAndroid.h"
#include "services/NativeManager.h"
#include "services/NativeManagerAndroid.h"
#include "services/PluginInterface.h"
#include "services/PluginInterfaceAndroid.h"
#include "support/EngineFixture.h"

namespace game_test {
namespace {

using engine::JavaValue;
using services::DateTime;
using services::NativeManagerAndroid;
using services::PluginInterface;

// Stands between a component and its plug-in object: writes down each call, then passes it on
// (or fails it, as a broken plug-in would).
class RecordingObject : public engine::JavaObject {
  public:
    explicit RecordingObject(std::shared_ptr<engine::JavaObject> inner)
        : inner_(std::move(inner)) {}
    std::string ClassName() const override { return inner_->ClassName(); }
    // The call is written down before it can fail, so a test can still inspect the arguments of a
    // call that threw. A failing call never reaches the real object, which therefore keeps its
    // state.
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        calls.push_back({method, args});
        if (fail) throw engine::JavaException("java.lang.RuntimeException: plug-in broken");
        return inner_->Call(method, args);
    }
    struct Call_ {
        std::string method;
        std::vector<JavaValue> args;
    };
    std::vector<Call_> calls;
    // While this is set, calls throw the bridge's own exception type, the one a component has to
    // handle.
    bool fail = false;

  private:
    std::shared_ptr<engine::JavaObject> inner_;
};

class DeviceBridgeTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // New York in winter: local time differs from UTC.
        OS().SetZone({"EST", std::chrono::hours(-5)});
    }
    // The wall clock at a UTC moment.
    void ClockAt(std::int64_t utcSeconds) {
        OS().SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(utcSeconds)));
    }
    // The cast is to a reference, so it throws std::bad_cast when the active instance is not the
    // Android one, and the test fails there instead of using a null pointer.
    NativeManagerAndroid& Device() {
        return dynamic_cast<NativeManagerAndroid&>(*PluginInterface::NativeInstance());
    }
    // Puts a recorder in front of the plug-in object in use, so calls are noted and still take
    // effect in the bridge. The component's shared pointer keeps the recorder alive, so the
    // returned reference is valid only until nativeManager is replaced. A second call in the same
    // test would wrap the first recorder.
    RecordingObject& RecordDevice() {
        auto rec = std::make_shared<RecordingObject>(Device().nativeManager);
        Device().nativeManager = rec;
        return *rec;
    }
    // Throws when the value holds another type, so it also checks that the argument was passed as
    // text.
    static std::string Text(const JavaValue& v) { return std::get<std::string>(v); }
};

TEST_F(DeviceBridgeTest, ANotificationPassesTheLocalDateTimeAsUnixTimeText) {
    // 2024-01-01 12:00 UTC is 07:00 in New York.
    ClockAt(1704110400);
    ASSERT_EQ(DateTime::Now(), DateTime::FromParts(2024, 1, 1, 7, 0, 0));
    auto& rec = RecordDevice();
    Device().SetNotification(7, DateTime::FromParts(2024, 1, 2, 0, 0, 0), "Title", "Come back");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].method, "startNotification");
    ASSERT_EQ(rec.calls[0].args.size(), 4u);
    EXPECT_EQ(std::get<int>(rec.calls[0].args[0]), 7);
    // The Unix time of 2024-01-02 00:00:00 UTC, whatever the zone.
    EXPECT_EQ(Text(rec.calls[0].args[1]), "1704153600");
    EXPECT_EQ(Text(rec.calls[0].args[2]), "Title");
    EXPECT_EQ(Text(rec.calls[0].args[3]), "Come back");
    EXPECT_TRUE(Logged("Start Notification code"));
    EXPECT_TRUE(Logged("Call Native Notification code"));
    // The recorder passed the call on, so the bridge's own schedule must hold the same trigger,
    // here as a number.
    ASSERT_EQ(Bridge().notifications().schedule().size(), 1u);
    EXPECT_EQ(Bridge().notifications().schedule()[0].trigger, 1704153600);
}

// The limit is strict: a trigger exactly one minute ahead is dropped, and the smallest step beyond
// it is scheduled.
TEST_F(DeviceBridgeTest, ATimeLessThanAMinuteAheadIsSkipped) {
    ClockAt(1704110400);
    // Read once, so the three rows are measured from the same moment.
    const DateTime now = DateTime::Now();
    const struct {
        const char* name;
        DateTime when;
        bool scheduled;
    } cases[] = {
        {"in the past", now.AddHours(-1), false},
        {"exactly a minute ahead", now.AddMinutes(1), false},
        {"a tick later", DateTime::FromTicks(now.AddMinutes(1).ticks() + 1), true},
    };
    auto& rec = RecordDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls and log are cleared for each row, or the scheduled row's results could mix with
        // those of another.
        rec.calls.clear();
        log_.clear();
        Device().SetNotification(1, c.when, "t", "c");
        EXPECT_EQ(rec.calls.size(), c.scheduled ? 1u : 0u);
        // The first line is logged even for a skipped trigger. Only the second one shows that the
        // time check was passed.
        EXPECT_TRUE(Logged("Start Notification code"));
        EXPECT_EQ(Logged("Call Native Notification code"), c.scheduled);
    }
}

TEST_F(DeviceBridgeTest, ARepeatingNotificationPassesItsFrequencyAsText) {
    ClockAt(1704110400);
    auto& rec = RecordDevice();
    Device().SetNotificationRepeating(2, DateTime::FromParts(2024, 1, 2, 0, 0, 0), 24, "T", "C");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].method, "StartRepeatingNotification");
    // One argument more than the single notification: the frequency sits right after the trigger
    // time. It travels as the text "24", while the bridge's schedule holds the number 24.
    ASSERT_EQ(rec.calls[0].args.size(), 5u);
    EXPECT_EQ(Text(rec.calls[0].args[1]), "1704153600");
    EXPECT_EQ(Text(rec.calls[0].args[2]), "24");
    EXPECT_TRUE(Logged("Start Repeating Notification code"));
    EXPECT_EQ(Bridge().notifications().schedule().at(0).repeatHours, 24);
}

TEST_F(DeviceBridgeTest, ATriggerAfter2038PassesItsWholeValue) {
    ClockAt(1704110400);
    auto& rec = RecordDevice();
    Device().SetNotification(3, DateTime::FromParts(2040, 6, 1, 12, 0, 0), "t", "c");
    ASSERT_EQ(rec.calls.size(), 1u);
    // 2222164800 is above 2147483647, the largest 32-bit signed value. Cut to 32 bits it would
    // become -2072802496, a moment before 1970.
    EXPECT_EQ(Text(rec.calls[0].args[1]), "2222164800");
    EXPECT_EQ(Bridge().notifications().schedule().at(0).trigger, 2222164800);
}

TEST_F(DeviceBridgeTest, PermissionMakesNoCallAndClearingEmptiesTheSchedule) {
    ClockAt(1704110400);
    auto& rec = RecordDevice();
    Device().RequestNotificationPermission();
    EXPECT_TRUE(rec.calls.empty());
    // Something has to be scheduled first, or the empty schedule at the end would prove nothing. A
    // day ahead is well past the one-minute limit.
    Device().SetNotification(1, DateTime::Now().AddHours(24), "t", "c");
    Device().CancelNotifications();
    ASSERT_EQ(rec.calls.size(), 2u);
    // Index 0 is the scheduling call, so the clearing call is the second one recorded.
    EXPECT_EQ(rec.calls[1].method, "clearNotifications");
    EXPECT_TRUE(rec.calls[1].args.empty());
    EXPECT_TRUE(Bridge().notifications().schedule().empty());
}

TEST_F(DeviceBridgeTest, StoreLinksGoThroughTheOperatingSystemAndFailQuietly) {
    auto& rec = RecordDevice();
    Device().OpenStoreToRate();
    EXPECT_TRUE(Device().hasRated);
    Device().OpenStoreToApp("market://details?id=com.other.game");
    // Both calls end in a web address of the store. The market link keeps its id and loses its
    // scheme, and the rating link carries the game's own id.
    EXPECT_EQ(openedLinks_,
              (std::vector<std::string>{"http://store.test/store/apps/details?id=com.skypaw.bounce",
                                        "http://store.test/store/apps/details?id=com.other.game"}));
    EXPECT_EQ(rec.calls.size(), 2u);

    // A broken plug-in: logged, nothing thrown, the rating not counted.
    Device().hasRated = false;
    // From here on the recorder throws before the real object is reached, so no further link is
    // opened.
    rec.fail = true;
    EXPECT_NO_THROW(Device().OpenStoreToRate());
    EXPECT_NO_THROW(Device().OpenStoreToApp("market://details?id=x"));
    // The flag was put back to false after the successful call above, so it would be true here if
    // it were set before the plug-in call had succeeded.
    EXPECT_FALSE(Device().hasRated);
    // One error line for each of the two failed calls.
    EXPECT_EQ(ErrorLines().size(), 2u);
}

TEST_F(DeviceBridgeTest, AnalyticsReachTheFileAndAFailureIsOnlyLogged) {
    auto* analytics = PluginInterface::GoogleAnalyticsInstance();
    analytics->LogEvent("Player", "Died", "Score: 3 || Coins: 1", 0);
    analytics->LogPageView("Shop");
    // The hits are read back after the dispatch, and in the order they were logged: the event
    // first, then the page view.
    analytics->Dispatch();
    const auto hits = AnalyticsHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].label, "Score: 3 || Coins: 1");
    EXPECT_EQ(hits[1].page, "Shop");
    EXPECT_EQ(Bridge().analytics().linesWritten(), 2);

    // The Java object is a member of the Android class only, so the interface pointer is cast
    // before the recorder can be put in its place.
    auto& a = dynamic_cast<services::GoogleAnalyticsAndroid&>(*analytics);
    auto rec = std::make_shared<RecordingObject>(a.googleAnalyticsJava);
    rec->fail = true;
    a.googleAnalyticsJava = rec;
    EXPECT_NO_THROW(analytics->LogEvent("Shop", "Purchase", "Hat", 0));
    // Still the two earlier hits: the failed event neither reached the file nor disturbed what was
    // there.
    EXPECT_EQ(AnalyticsHits().size(), 2u);
    EXPECT_EQ(ErrorLines().size(), 1u);
    ASSERT_EQ(rec->calls.size(), 1u);
    // The event value must be passed as a 64-bit integer. A plain int would make std::get throw,
    // even though the number is the same 0.
    EXPECT_EQ(std::get<std::int64_t>(rec->calls[0].args[3]), 0);
}

TEST_F(DeviceBridgeTest, GenericCallsReachAnyPluginByName) {
    auto* platform = PluginInterface::Instance();
    const std::string cls = NativeManagerAndroid::kJavaClass;
    // With no arguments the method gets none; a wrong argument list is the bridge's error.
    EXPECT_NO_THROW(platform->CallNativeCode(cls, "clearNotifications", {}));
    // Unlike the device and analytics calls above, these generic calls let the bridge's exception
    // through, so their callers have to handle it.
    EXPECT_THROW(platform->CallNativeCode(cls, "clearNotifications", {1}), engine::JavaException);
    EXPECT_THROW(platform->CallNativeCode(cls, "noSuchMethod", {}), engine::JavaException);
    EXPECT_THROW(platform->CallStaticNativeCode("com.example.Missing", "getInstance", {}),
                 engine::JavaException);
    // The template argument names the expected result, here an object. The method takes the
    // current activity as its one argument.
    auto manager = platform->CallStaticNativeCode<std::shared_ptr<engine::JavaObject>>(
        cls, "getInstance", {services::PluginInterfaceAndroid::CurrentActivity()});
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->ClassName(), cls);
    // The form with a result type reports a failed call by the same exception, and does not return
    // a default int.
    EXPECT_THROW(platform->CallStaticNativeCode<int>(cls, "instance"), engine::JavaException);
}

}  // namespace
}  // namespace game_test
