#include "engine/AppFacts.h"

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace engine {

bool AppFacts::OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("market://"))) {
        EngineLog::LogWarning("OpenURL refused a link that is not http, https or market: " +
                              Printable(url, 300));
        return false;
    }
    if (os_.OpenLink(url)) return true;
    EngineLog::LogWarning("No link opener available for " + Printable(url, 300));
    return false;
}

}  // namespace engine
