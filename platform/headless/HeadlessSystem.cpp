/*
 * Answers the engine's questions about links, data folder, clock and time zone, preferring a value
 * set by the caller over the machine's own.
 */
#include "platform/headless/HeadlessSystem.h"

#include <malloc.h>

#include <cstdlib>
#include <ctime>

namespace platform {

bool HeadlessSystem::OpenLink(const std::string& url) {
    // Without an opener the link is refused and not recorded.
    if (!opener_) return false;
    opened_.push_back(url);
    return true;
}

std::string HeadlessSystem::DefaultDataFolder() const {
    // An empty variable counts as unset. With only HOME=/home/u the folder is
    // /home/u/.local/share/skypaw-bounce.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::string(x) + "/skypaw-bounce";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/skypaw-bounce";
    return "./skypaw-data";
}

std::chrono::system_clock::time_point HeadlessSystem::Now() const {
    return now_ ? *now_ : std::chrono::system_clock::now();
}

engine::TimeZone HeadlessSystem::ZoneAt(std::chrono::system_clock::time_point moment) const {
    if (zone_) return *zone_;
    std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {"UTC", std::chrono::seconds{0}};
    // The offset is in seconds east of UTC and includes daylight saving at that moment, so it can
    // differ between two moments in one zone.
    return {local.tm_zone ? local.tm_zone : "", std::chrono::seconds{local.tm_gmtoff}};
}

void HeadlessSystem::ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace platform
