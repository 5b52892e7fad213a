#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "platform/javabridge/DeviceBridgeOptions.h"
#include "platform/javabridge/ReminderSchedule.h"

namespace platform {

// The desktop's notifications manager: keeps the scheduled reminders in one file in the data
// folder, shows those that fall due while the game runs (the reminders agent shows them while it
// is closed), and opens store pages.
class NotificationManagerPlugin : public engine::JavaObject {
  public:
    static constexpr const char* kClass =
        "com.brightquill.gameplugins.notifications.NotificationManager";
    static constexpr const char* kScheduleFile = ReminderSchedule::kFile;

    using Reminder = ReminderSchedule::Reminder;
    using Options = DeviceBridgeOptions;

    explicit NotificationManagerPlugin(Options options);

    std::string ClassName() const override { return kClass; }
    engine::JavaValue Call(const std::string& method,
                           const std::vector<engine::JavaValue>& args) override;

    // Shows the reminders whose time has come; a repeating one moves on to its next time.
    void DeliverDue();
    // The schedule as last read or written.
    const std::vector<Reminder>& schedule() const { return schedule_; }
    int delivered() const { return delivered_; }

  private:
    // Applies change to the file as it is now, under its lock; the bridge's exception when the
    // file could not be written.
    void Change(const std::function<bool(std::vector<Reminder>&)>& change);
    void Schedule(Reminder r);
    std::string AppPage(const std::string& package) const;

    Options options_;
    ReminderSchedule file_;
    std::vector<Reminder> schedule_;
    int delivered_ = 0;
};

}  // namespace platform
