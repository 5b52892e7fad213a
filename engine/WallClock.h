#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The device's wall clock: now, and now as the local time of the device's time zone (TZ).
struct WallClock {
    // Seconds since 1970-01-01 00:00:00 UTC.
    static double UtcSeconds();
    // The local date-time of now, counted in seconds from 1970-01-01 00:00:00 as if it were UTC.
    static double LocalSeconds();
    // Replaces the system clock (for headless runs and tests); empty: the system clock again.
    static void Set(std::function<double()> utcSeconds);
};

}  // namespace engine
