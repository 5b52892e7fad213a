#include "engine/AppFacts.h"

#include "engine/EngineLog.h"

namespace engine {

bool AppFacts::OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("market://"))) {
        EngineLog::LogWarning("OpenURL refused a link that is not http, https or market: " + url);
        return false;
    }
    if (os_.OpenLink(url)) return true;
    EngineLog::LogWarning("No link opener available for " + url);
    return false;
}

}  // namespace engine
