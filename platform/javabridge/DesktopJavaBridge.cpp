/*
 * Routes static Java calls by class name to two C++ plug-ins, each made once and then shared.
 * CallStatic only hands out the instances; the game's further calls go to the returned object's
 * own Call. GetStatic supplies the activity object that getInstance requires as its first
 * argument. Pump, called regularly, lets the notification plug-in deliver what is due.
 */
#include "platform/javabridge/DesktopJavaBridge.h"

#include <utility>

#include "engine/Engine.h"
#include "platform/javabridge/JavaArgs.h"

namespace platform {

using engine::JavaException;
using engine::JavaValue;
using Kind = JavaArgs::Kind;

namespace {
// The running activity: plug-ins take it as their context and call nothing on it here.
class DesktopActivity : public engine::JavaObject {
  public:
    std::string ClassName() const override { return "com.skypaw.desktop.DesktopActivity"; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>&) override {
        throw JavaException("java.lang.NoSuchMethodError: " + ClassName() + "." + method);
    }
};
}  // namespace

DesktopJavaBridge::DesktopJavaBridge(Options options)
    : options_(std::move(options)), activity_(std::make_shared<DesktopActivity>()) {}

NotificationManagerPlugin& DesktopJavaBridge::notifications() {
    if (!notifications_) {
        // A copy is changed and moved away, so options_ stays whole for analytics(), which may be
        // made later.
        NotificationManagerPlugin::Options o = options_;
        // With no opener given, links report failure instead of calling an empty function, which
        // would throw.
        if (!o.openLink) o.openLink = [](const std::string&) { return false; };
        notifications_ = std::make_shared<NotificationManagerPlugin>(std::move(o));
    }
    return *notifications_;
}

AnalyticsManagerPlugin& DesktopJavaBridge::analytics() {
    if (!analytics_)
        analytics_ = std::make_shared<AnalyticsManagerPlugin>(*options_.files, options_.dataDir,
                                                              options_.wallTime);
    return *analytics_;
}

JavaValue DesktopJavaBridge::CallStatic(const std::string& javaClass, const std::string& method,
                                        const std::vector<JavaValue>& args) {
    const bool isNotifications = javaClass == NotificationManagerPlugin::kClass;
    const bool isAnalytics = javaClass == AnalyticsManagerPlugin::kClass;
    // The class is checked before the method, so an unknown class is reported as such whatever
    // method was asked for.
    if (!isNotifications && !isAnalytics)
        throw JavaException("java.lang.ClassNotFoundException: " + javaClass);
    if (method == "instance") {
        JavaArgs a(method, args, {});
        if (isNotifications) {
            // Called for its side effect of filling notifications_. The shared pointer is what
            // gets returned, so the caller shares ownership with the bridge.
            notifications();
            return std::shared_ptr<engine::JavaObject>(notifications_);
        }
        analytics();
        return std::shared_ptr<engine::JavaObject>(analytics_);
    }
    if (method == "getInstance") {
        if (isNotifications) {
            JavaArgs a(method, args, {Kind::Object});
            if (!a.Object(0)) throw JavaException("java.lang.NullPointerException: no activity");
            notifications();
            return std::shared_ptr<engine::JavaObject>(notifications_);
        }
        JavaArgs a(method, args, {Kind::Object, Kind::String});
        if (!a.Object(0)) throw JavaException("java.lang.NullPointerException: no activity");
        // The key is only checked for being present; the plug-in is made without it.
        if (a.String(1).empty())
            throw JavaException("java.lang.IllegalArgumentException: empty tracking key");
        analytics();
        return std::shared_ptr<engine::JavaObject>(analytics_);
    }
    throw JavaException("java.lang.NoSuchMethodError: " + javaClass + "." + method);
}

JavaValue DesktopJavaBridge::GetStatic(const std::string& javaClass, const std::string& field) {
    if (javaClass != kPlayerClass)
        throw JavaException("java.lang.ClassNotFoundException: " + javaClass);
    if (field != kCurrentActivity)
        throw JavaException("java.lang.NoSuchFieldError: " + javaClass + "." + field);
    return activity_;
}

void DesktopJavaBridge::Pump() {
    auto& e = engine::Engine::Get();
    // The small tolerance absorbs rounding in summed frame times: with a check due at 11.0, a time
    // of 10.9999999995 still counts. The due time starts at 0, so the first Pump checks at once.
    if (e.time() + 1e-9 < nextDueCheck_) return;
    // Counted from now and not from the missed due time, so a long gap leads to one check, not a
    // burst.
    nextDueCheck_ = e.time() + kDueCheckSeconds;
    // Reads the pointer directly, since notifications() would create the plug-in; until something
    // asks for it, nothing is delivered.
    if (notifications_) notifications_->DeliverDue();
}

}  // namespace platform
