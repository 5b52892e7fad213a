#include "services/GoogleAnalyticsAndroid.h"

#include <vector>

#include "engine/EngineLog.h"
#include "game/RunRecord.h"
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

bool GoogleAnalyticsAndroid::Send(const char* method, const std::vector<engine::JavaValue>& args) {
    try {
        if (!googleAnalyticsJava)
            throw engine::JavaException("java.lang.NullPointerException: no analytics manager");
        googleAnalyticsJava->Call(method, args);
        return true;
    } catch (const std::exception& e) {
        EngineLog::LogError(std::string("GoogleAnalyticsAndroid: ") + method +
                            " failed: " + e.what());
        return false;
    }
}

void GoogleAnalyticsAndroid::LogEvent(const std::string& category, const std::string& action,
                                      const std::string& opt_label, std::int64_t opt_value) {
    if (Send("logEvent", {category, action, opt_label, opt_value}))
        game::RunRecord::Get().analytics += 1;
}

void GoogleAnalyticsAndroid::LogPageView(const std::string& page) {
    if (Send("logPageView", {page})) game::RunRecord::Get().analytics += 1;
}

void GoogleAnalyticsAndroid::Dispatch() { Send("dispatch", {}); }

}  // namespace services
