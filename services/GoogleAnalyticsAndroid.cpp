/*
 * Forwards analytics calls to a Java manager object. Awake fetches that object once, and events,
 * page views and dispatches then go through Send, which turns exceptions into log lines. The
 * failure count is shared by the three kinds of call, so a run of failures may mix them.
 */
#include "services/GoogleAnalyticsAndroid.h"

#include <vector>

#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "services/PluginInterface.h"
#include "services/PluginInterfaceAndroid.h"

namespace services {

using engine::EngineLog;

// A missing analytics key or plug-in fails here; the engine logs it, and every later call then
// fails quietly in Send.
void GoogleAnalyticsAndroid::Awake() {
    EngineLog::Log("BQ google analytics awake");
    googleAnalyticsJava = engine::JavaResult<std::shared_ptr<engine::JavaObject>>(
        engine::Engine::Get().devices().javaBridge().CallStatic(
            kJavaClass, "getInstance",
            {PluginInterfaceAndroid::CurrentActivity(),
             PluginInterface::GetKey("GoogleAnalytics/AndroidAnalyticsKey")}),
        std::string(kJavaClass) + ".getInstance");
}

void GoogleAnalyticsAndroid::Send(const char* method, const std::vector<engine::JavaValue>& args) {
    try {
        // Thrown inside the try block so that a missing manager is counted and logged like a
        // failed call.
        if (!googleAnalyticsJava)
            throw engine::JavaException("java.lang.NullPointerException: no analytics manager");
        googleAnalyticsJava->Call(method, args);
        // Three failures and then a success give one error line and one line that reports 3 failed
        // calls. The reset makes the next failure logged again.
        if (failures_ > 0)
            EngineLog::Log("GoogleAnalyticsAndroid: " + std::string(method) +
                           " works again after " + std::to_string(failures_) + " failed calls");
        failures_ = 0;
    } catch (const std::exception& e) {
        // The count goes up on each failure, but only the step from 0 to 1 writes a line.
        if (failures_++ == 0)
            EngineLog::LogError(std::string("GoogleAnalyticsAndroid: ") + method +
                                " failed: " + engine::Printable(e.what(), 500) +
                                "; later failures are not logged");
    }
}

void GoogleAnalyticsAndroid::LogEvent(const std::string& category, const std::string& action,
                                      const std::string& opt_label, std::int64_t opt_value) {
    Send("logEvent", {category, action, opt_label, opt_value});
}

void GoogleAnalyticsAndroid::LogPageView(const std::string& page) { Send("logPageView", {page}); }

void GoogleAnalyticsAndroid::Dispatch() { Send("dispatch", {}); }

}  // namespace services
