/*
 * Filters links by scheme, rewrites store links where needed and counts those that could not be
 * opened.
 */
#include "engine/AppFacts.h"

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace engine {

bool AppFacts::OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("market://"))) {
        EngineLog::LogWarning("OpenURL refused a link that is not http, https or market: " +
                              Printable(url, 300));
        ++unopened_;
        return false;
    }
    std::string link = url;
    const std::string details = "market://details?";
    // Everything after the question mark is carried over unchanged, so id=a.b stays id=a.b on the
    // web page.
    if (starts(details.c_str()) && !os_.OpensStoreLinks() && !storeSite.empty())
        link = storeSite + "/store/apps/details?" + url.substr(details.size());
    if (os_.OpenLink(link)) return true;
    EngineLog::LogWarning("No link opener available for " + Printable(link, 300));
    ++unopened_;
    return false;
}

}  // namespace engine
