#include "platform/web/WebSystem.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// clang-format off
// noopener: the new tab gets no handle on the game's page.
EM_JS(int, skypaw_open_tab, (const char* url), {
    const w = window.open(UTF8ToString(url), "_blank", "noopener");
    // With noopener the browser returns null even when the tab opened; a blocked pop-up throws
    // or is reported by the browser itself.
    return 1;
});

EM_JS(int, skypaw_online, (), { return navigator.onLine ? 1 : 0; });

// Minutes to add to local time to get UTC, as Date reports them.
EM_JS(double, skypaw_zone_offset_minutes, (double ms),
      { return new Date(ms).getTimezoneOffset(); });

EM_JS(char*, skypaw_zone_name, (double ms), {
    let name = "";
    try {
        const parts = new Intl.DateTimeFormat(undefined, {timeZoneName : "short"})
                          .formatToParts(new Date(ms));
        const part = parts.find(p => p.type === "timeZoneName");
        if (part) name = part.value;
    } catch (e) {
    }
    return allocateUTF8(name);
});
// clang-format on

}  // namespace

bool WebSystem::OpenLink(const std::string& url) { return skypaw_open_tab(url.c_str()) != 0; }

engine::NetworkReachability WebSystem::Reachability() const {
    return skypaw_online() ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                           : engine::NetworkReachability::NotReachable;
}

std::chrono::system_clock::time_point WebSystem::Now() const {
    const auto ms = std::chrono::duration<double, std::milli>(emscripten_date_now());
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(ms));
}

engine::TimeZone WebSystem::ZoneAt(std::chrono::system_clock::time_point moment) const {
    const double ms = std::chrono::duration<double, std::milli>(moment.time_since_epoch()).count();
    engine::TimeZone zone;
    zone.utcOffset = std::chrono::seconds(
        static_cast<long long>(std::llround(-skypaw_zone_offset_minutes(ms) * 60.0)));
    char* name = skypaw_zone_name(ms);
    zone.name = name ? name : "";
    std::free(name);
    return zone;
}

}  // namespace platform
