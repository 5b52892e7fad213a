#include "engine/WallClock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace engine {

namespace {
std::function<double()>& Override() {
    static std::function<double()> clock;
    return clock;
}
}  // namespace

void WallClock::Set(std::function<double()> utcSeconds) { Override() = std::move(utcSeconds); }

double WallClock::UtcSeconds() {
    if (Override()) return Override()();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double WallClock::LocalSeconds() {
    const double utc = UtcSeconds();
    const double whole = std::floor(utc);
    const auto t = static_cast<std::time_t>(whole);
    std::tm local{};
    // Read TZ again each time: a test (or the user) may have changed it.
    tzset();
    if (!localtime_r(&t, &local)) return utc;
    // The zone's offset at that moment, daylight saving included.
    return utc + static_cast<double>(local.tm_gmtoff);
}

}  // namespace engine
