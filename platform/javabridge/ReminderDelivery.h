#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/javabridge/ReminderSchedule.h"

namespace platform {

// Shows a reminder (title, text); false when it could not, the reason filled in.
using ReminderNotify = std::function<bool(const std::string&, const std::string&, std::string&)>;

// Shows the reminders of the file that are due at now and takes them off it, under its lock, as
// the reminders agent does while the game is closed. known is the schedule as last read, and
// is brought up to date; the file is read only when known says something may be due. Returns
// how many were delivered (shown, or logged when they could not be shown).
int DeliverDueReminders(const ReminderSchedule& file, ReminderSchedule::List& known,
                        std::int64_t now, const ReminderNotify& notify);

}  // namespace platform
