/*
 * Schedules and clears notifications and opens store pages through a Java manager object. Awake
 * fetches the object, and later calls reach it through Manager, which throws when there is none.
 * Both ways of setting a notification end in Schedule, which checks the time and builds the Java
 * arguments. Store calls catch and log exceptions, while notification calls let them through to
 * the caller.
 */
#include "services/NativeManagerAndroid.h"

#include <vector>

#include "engine/EngineLog.h"
#include "services/PluginInterfaceAndroid.h"

namespace services {

using engine::EngineLog;
using engine::JavaValue;

void NativeManagerAndroid::Awake() {
    EngineLog::Log("BQ game services awake");
    nativeManager = engine::JavaResult<std::shared_ptr<engine::JavaObject>>(
        engine::Engine::Get().devices().javaBridge().CallStatic(
            kJavaClass, "getInstance", {PluginInterfaceAndroid::CurrentActivity()}),
        std::string(kJavaClass) + ".getInstance");
}

// Turns a missing manager into an exception, so callers handle it in the same way as a failed Java
// call.
engine::JavaObject& NativeManagerAndroid::Manager() {
    if (!nativeManager)
        throw engine::JavaException("java.lang.NullPointerException: no notifications manager");
    return *nativeManager;
}

// Seconds since 1970 with the fraction kept, negative before it. No time zone offset is applied:
// 1970-01-01 00:00:01.5 gives 1.5.
double NativeManagerAndroid::GetTime(DateTime when) {
    const DateTime epoch = DateTime::FromParts(1970, 1, 1, 0, 0, 0);
    return static_cast<double>((when - epoch).ticks) /
           static_cast<double>(DateTime::kTicksPerSecond);
}

// A 32-bit conversion would end at 2038 and is undefined past it; the whole value is written.
// Counted in whole ticks, so the truncation toward zero is exact.
std::string NativeManagerAndroid::TriggerText(DateTime when) {
    const DateTime epoch = DateTime::FromParts(1970, 1, 1, 0, 0, 0);
    // 15000000 ticks after 1970 give "1", and a time past the 32-bit limit is written out in full,
    // such as "2147483648".
    return std::to_string((when - epoch).ticks / DateTime::kTicksPerSecond);
}

void NativeManagerAndroid::CancelNotifications() { Manager().Call("clearNotifications", {}); }

bool NativeManagerAndroid::Schedule(const char* startLine, const char* method, int id,
                                    DateTime when, const std::string* frequency,
                                    const std::string& title, const std::string& contents) {
    EngineLog::Log(startLine);
    // The time must lie more than one minute ahead; exactly one minute is refused. A refused call
    // has logged its start line but never reaches Java.
    if (!(when > DateTime::Now().AddMinutes(1))) return false;
    EngineLog::Log("Call Native Notification code");
    // The Java method takes its arguments by position: id, time, then the frequency only for a
    // repeating notification, then title and contents. A null frequency therefore adds no argument
    // at all.
    std::vector<JavaValue> args{id, TriggerText(when)};
    if (frequency) args.emplace_back(*frequency);
    args.emplace_back(title);
    args.emplace_back(contents);
    Manager().Call(method, args);
    return true;
}

void NativeManagerAndroid::SetNotification(int id, DateTime when, const std::string& title,
                                           const std::string& contents) {
    Schedule("Start Notification code", "startNotification", id, when, nullptr, title, contents);
}

void NativeManagerAndroid::SetNotificationRepeating(int id, DateTime firstNotifStartDate,
                                                    int repeatingFrequency,
                                                    const std::string& title,
                                                    const std::string& contents) {
    // Held in a local variable because Schedule takes a pointer, which must stay valid until the
    // call returns.
    const std::string frequency = std::to_string(repeatingFrequency);
    Schedule("Start Repeating Notification code", "StartRepeatingNotification", id,
             firstNotifStartDate, &frequency, title, contents);
}

// A store page that will not open is no reason to stop what the player was doing.
void NativeManagerAndroid::OpenStoreToRate() {
    try {
        Manager().Call("openStoreToRate", {});
    } catch (const std::exception& e) {
        EngineLog::LogError(std::string("NativeManagerAndroid: openStoreToRate failed: ") +
                            e.what());
        return;
    }
    // Reached only when the Java call did not throw, so a store page that failed to open leaves
    // hasRated as it was.
    hasRated = true;
}

void NativeManagerAndroid::OpenStoreToApp(const std::string& appLink) {
    // A missing manager also throws inside this block, so it ends as a log line too.
    try {
        Manager().Call("openStoreToApp", {appLink});
    } catch (const std::exception& e) {
        EngineLog::LogError(std::string("NativeManagerAndroid: openStoreToApp failed: ") +
                            e.what());
    }
}

}  // namespace services
