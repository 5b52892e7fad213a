#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reminders/ReminderClock.h"
#include "platform/javabridge/DesktopNotifier.h"
#include "platform/javabridge/ReminderSchedule.h"
#include "platform/posix/PosixFileSystem.h"

namespace tools {

// Shows the game's return reminders while the game is closed: one agent per data folder sleeps
// until the next reminder's time, shows it through the session's notification service, takes it
// off the schedule and ends once the schedule is empty. The game's start empties the schedule,
// which the agent sees at once.
class ReminderAgent {
  public:
    static constexpr const char* kLockFile = "reminders-agent.lock";
    static constexpr const char* kLogFile = "reminders.log";

    struct Options {
        std::string dataDir;
        ReminderClock clock;
        // Started with gameArgs when a shown reminder is clicked; empty: clicks do nothing.
        std::string game;
        std::vector<std::string> gameArgs;
        // The longest sleep without a look at the clock: a change of time zone, which wakes
        // nothing, is seen within this.
        std::int64_t replanSeconds = 600;
        // How long a shown reminder is listened to for a click once nothing else is left.
        std::int64_t clickWaitSeconds = 3600;
        // Reminders further ahead than this are not waited for.
        std::int64_t horizonSeconds = 400 * 24 * 3600;
    };

    explicit ReminderAgent(Options options);
    ~ReminderAgent();
    ReminderAgent(const ReminderAgent&) = delete;
    ReminderAgent& operator=(const ReminderAgent&) = delete;

    // 0 when the schedule is done (or another agent serves the folder), 1 when the schedule or
    // the folder was refused.
    int Run();

  private:
    struct Plan {
        enum class Then { Wait, Stop, Refuse } then = Then::Wait;
        platform::ReminderSchedule::List due;
        std::optional<std::int64_t> nextLocal;  // the next reminder's local time
        std::int64_t offset = 0;                // of the reading the plan was made at
    };
    bool Watch();
    Plan Step();
    void Show(const platform::ReminderSchedule::List& due);
    // False when the data folder went away.
    bool Wait(const Plan& plan);
    void HandleBusEvents();

    Options options_;
    platform::PosixFileSystem files_;
    platform::ReminderSchedule schedule_;
    std::unique_ptr<engine::FileSystem::Lock> agentLock_;
    int inotify_ = -1;
    int dataWatch_ = -1;
    int timer_ = -1;
    platform::DesktopNotifier notifier_;
    bool waitingForBus_ = false;
    std::string lastPlan_;
    // Notifications on screen that a click may still come from: the service's id to the reminder's.
    std::map<std::uint32_t, int> open_;
    std::chrono::steady_clock::time_point listenUntil_{};
};

}  // namespace tools
