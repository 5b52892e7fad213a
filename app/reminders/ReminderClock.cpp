#include "app/reminders/ReminderClock.h"

#include <ctime>
#include <fstream>

namespace tools {

std::optional<ReminderClock::Reading> ReminderClock::Now(std::string& problem) const {
    Reading r;
    if (fromFile()) {
        std::ifstream in(file_);
        if (!(in >> r.utc >> r.offset)) {
            problem = "the clock file " + file_ + " holds no time";
            return std::nullopt;
        }
        return r;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    r.utc = now.tv_sec;
    // tzset looks at the zone again, so a zone changed while the agent waits takes effect.
    tzset();
    std::tm local{};
    const std::time_t t = now.tv_sec;
    if (localtime_r(&t, &local)) r.offset = local.tm_gmtoff;
    return r;
}

}  // namespace tools
