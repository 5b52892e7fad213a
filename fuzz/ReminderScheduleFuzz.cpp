// The reminders file: parse any bytes as the schedule, then take what is due at moments around
// each reminder's time; what is shown was due, and nothing due is left behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/javabridge/ReminderSchedule.h"

using platform::ReminderSchedule;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    const auto parsed =
        ReminderSchedule::Parse(std::string(data, data + size), "notifications.json", problem);
    if (!parsed) return 0;
    std::vector<std::int64_t> moments = {-ReminderSchedule::kMaxTimeMagnitude, 0,
                                         ReminderSchedule::kMaxTimeMagnitude};
    for (const auto& r : *parsed)
        for (std::int64_t d : {-1, 0, 1, 3600 * 24 * 9}) moments.push_back(r.trigger + d);
    for (std::int64_t now : moments) {
        ReminderSchedule::List list = *parsed;
        const auto shown = ReminderSchedule::TakeDue(list, now);
        for (const auto& r : shown)
            if (r.trigger > now) __builtin_trap();
        for (const auto& r : list)
            if (r.trigger <= now) __builtin_trap();
        if (!ReminderSchedule::TakeDue(list, now).empty()) __builtin_trap();
    }
    return 0;
}
