#include "platform/javabridge/ReminderDelivery.h"

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace platform {

using engine::EngineLog;

int DeliverDueReminders(const ReminderSchedule& file, ReminderSchedule::List& known,
                        std::int64_t now, const ReminderNotify& notify) {
    // Only the last reading says there may be something due; the file decides what is.
    if (known.empty() || ReminderSchedule::NextTrigger(known).value_or(now + 1) > now) return 0;
    ReminderSchedule::List due;
    std::string problem;
    const bool saved = file.Update(
        known,
        [&](ReminderSchedule::List& list) {
            due = ReminderSchedule::TakeDue(list, now);
            return !due.empty();
        },
        problem);
    if (!saved) {
        // Shown without being taken off, it would be shown again.
        EngineLog::LogWarning("Notifications: " + problem + "; due reminders wait");
        return 0;
    }
    int delivered = 0;
    for (const auto& r : due) {
        std::string why;
        if (!notify || !notify(r.title, r.contents, why))
            EngineLog::Log("Reminder due: " + engine::Printable(r.title, 200) + ": " +
                           engine::Printable(r.contents, 500) +
                           (why.empty() ? "" : " (not shown: " + why + ")"));
        ++delivered;
    }
    return delivered;
}

}  // namespace platform
