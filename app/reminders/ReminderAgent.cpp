#include "app/reminders/ReminderAgent.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/EngineLog.h"
#include "platform/javabridge/DetachedProcess.h"

namespace tools {

using engine::EngineLog;
using platform::ReminderSchedule;

namespace {
// When the schedule cannot be read or written for the moment, the next try comes this much later.
constexpr std::int64_t kRetrySeconds = 60;

std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}
}  // namespace

ReminderAgent::ReminderAgent(Options options)
    : options_(std::move(options)), schedule_(files_, options_.dataDir) {}

ReminderAgent::~ReminderAgent() {
    for (int fd : {timer_, inotify_})
        if (fd >= 0) ::close(fd);
}

bool ReminderAgent::Watch() {
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) return false;
    dataWatch_ = ::inotify_add_watch(
        inotify_, options_.dataDir.c_str(),
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (dataWatch_ < 0) return false;
    if (options_.clock.fromFile()) {
        const auto dir = std::filesystem::path(options_.clock.file()).parent_path();
        // Added to the data folder's watch when the file lies there.
        if (::inotify_add_watch(inotify_, dir.empty() ? "." : dir.c_str(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MASK_ADD) < 0)
            return false;
    } else {
        // The wall clock, not a monotonic one: it goes on through a suspend, so a reminder due
        // then comes at the resume, not hours later; and a clock set by hand cancels the wait.
        timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
        if (timer_ < 0) return false;
    }
    return true;
}

int ReminderAgent::Run() {
    // A closed terminal does not end the agent; children it starts are not waited for.
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    // As in the game, the folder's own link is taken once and none below it is followed; a
    // folder that is not there is not made.
    struct stat folder {};
    if (::stat(options_.dataDir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
        !files_.OpenDataFolder(options_.dataDir, error)) {
        EngineLog::LogError("Reminders: " + error);
        return 1;
    }
    switch (files_.TakeLock(options_.dataDir + "/" + kLockFile, agentLock_, error)) {
        case engine::FileSystem::LockResult::Taken:
            break;
        case engine::FileSystem::LockResult::HeldElsewhere:
            EngineLog::Log("Reminders: another agent serves " + options_.dataDir);
            return 0;
        case engine::FileSystem::LockResult::Failed:
            EngineLog::LogError("Reminders: " + error);
            return 1;
    }
    if (!Watch()) {
        EngineLog::LogError("Reminders: cannot watch " + options_.dataDir + ": " +
                            std::strerror(errno));
        return 1;
    }
    EngineLog::Log("Reminders: serving " + options_.dataDir);
    for (;;) {
        Plan plan = Step();
        if (plan.then == Plan::Then::Refuse) return 1;
        Show(plan.due);
        if (plan.then == Plan::Then::Stop) return 0;
        if (!plan.due.empty()) continue;  // what was shown may have been all there was
        if (!Wait(plan)) {
            EngineLog::Log("Reminders: " + options_.dataDir + " is gone; stopping");
            return 0;
        }
    }
}

ReminderAgent::Plan ReminderAgent::Step() {
    Plan plan;
    std::string problem;
    // The lock file is made only when there is a schedule to guard: a folder being removed
    // stays removable.
    if (!schedule_.Exists()) {
        EngineLog::Log("Reminders: there is no schedule; stopping");
        plan.then = Plan::Then::Stop;
        return plan;
    }
    auto lock = schedule_.TakeLock(problem);
    auto now = options_.clock.Now(problem);
    if (!lock || !now) {
        EngineLog::LogWarning("Reminders: " + problem + "; trying again later");
        if (now) plan.nextLocal = now->local() + kRetrySeconds;
        plan.offset = now ? now->offset : 0;
        return plan;
    }
    plan.offset = now->offset;
    auto list = schedule_.Read(problem);
    if (!list) {
        EngineLog::LogError("Reminders: " + problem + "; refusing it");
        plan.then = Plan::Then::Refuse;
        return plan;
    }
    const ReminderSchedule::List before = *list;
    plan.due = ReminderSchedule::TakeDue(*list, now->local());
    // Without a session bus what is due stays on the file until one is there again (or it grows
    // too old); the connection is local, so the lock is not held long.
    std::string why;
    if (!plan.due.empty() && !notifier_.connected() && !notifier_.Connect(why)) {
        if (!waitingForBus_)
            EngineLog::LogWarning("Reminders: a reminder is due but cannot be shown (" + why +
                                  "); trying again every minute");
        waitingForBus_ = true;
        plan.due.clear();
        plan.nextLocal = now->local() + kRetrySeconds;
        return plan;
    }
    waitingForBus_ = false;
    // Taken off the file before being shown: a crash in between loses a reminder rather than
    // showing one twice.
    if (*list != before && !schedule_.Write(*list, problem)) {
        EngineLog::LogError("Reminders: " + problem + "; nothing shown until it can be written");
        plan.due.clear();
        plan.nextLocal = now->local() + kRetrySeconds;
        return plan;
    }
    plan.nextLocal = ReminderSchedule::NextTrigger(*list);
    if (plan.nextLocal && *plan.nextLocal - now->local() > options_.horizonSeconds) {
        EngineLog::Log("Reminders: the next reminder is due in " +
                       std::to_string(*plan.nextLocal - now->local()) +
                       " s, too far ahead to wait for");
        plan.nextLocal.reset();
    }
    const bool listening = !open_.empty() && std::chrono::steady_clock::now() < listenUntil_;
    if (!plan.nextLocal && plan.due.empty() && !listening) {
        // Given up while the schedule's lock is held: a game that writes a new schedule after
        // this finds no agent and starts one; one that wrote before was seen here.
        agentLock_.reset();
        EngineLog::Log("Reminders: nothing left to show; stopping");
        plan.then = Plan::Then::Stop;
        return plan;
    }
    // Said again only when it says something new: the agent also wakes on its own writes.
    const std::string next =
        plan.nextLocal ? "next is due in " + std::to_string(*plan.nextLocal - now->local()) + " s"
                       : "";
    if (!next.empty() && next != lastPlan_) EngineLog::Log("Reminders: " + next);
    lastPlan_ = next;
    return plan;
}

void ReminderAgent::Show(const ReminderSchedule::List& due) {
    // Asked once a batch: the service may have been replaced since the last one.
    const bool actions = !due.empty() && !options_.game.empty() && notifier_.SupportsActions();
    for (const auto& r : due) {
        std::string why;
        const auto id = notifier_.connected()
                            ? notifier_.Show(r.title, r.contents, actions ? "Play" : "", why)
                            : std::nullopt;
        if (!id) {
            EngineLog::LogWarning("Reminders: reminder " + std::to_string(r.id) +
                                  " is due but was not shown: " + why);
            continue;
        }
        EngineLog::Log("Reminders: showed reminder " + std::to_string(r.id));
        if (actions) {
            open_[*id] = r.id;
            listenUntil_ =
                std::chrono::steady_clock::now() + std::chrono::seconds(options_.clickWaitSeconds);
        }
    }
    HandleBusEvents();
}

void ReminderAgent::HandleBusEvents() {
    if (!notifier_.connected()) return;
    auto events = notifier_.ReadEvents();
    for (std::uint32_t id : events.clicked) {
        auto it = open_.find(id);
        if (it == open_.end()) continue;  // another program's notification
        std::string why;
        if (platform::DetachedProcess::Start(options_.game, options_.gameArgs, "", why))
            EngineLog::Log("Reminders: reminder " + std::to_string(it->second) +
                           " was clicked; starting the game");
        else
            EngineLog::LogWarning("Reminders: " + why);
        open_.erase(it);
    }
    // What became of each reminder still on screen: clicked (above), closed, or let expire.
    for (std::uint32_t id : events.closed) {
        auto it = open_.find(id);
        if (it == open_.end()) continue;
        const bool expired =
            std::find(events.expired.begin(), events.expired.end(), id) != events.expired.end();
        EngineLog::Log("Reminders: reminder " + std::to_string(it->second) +
                       (expired ? " expired unseen" : " was closed"));
        open_.erase(it);
    }
    if (events.disconnected) open_.clear();
    // Nothing on screen to hear about: the connection is not kept while the agent sleeps.
    if (open_.empty()) notifier_.Disconnect();
}

bool ReminderAgent::Wait(const Plan& plan) {
    std::string problem;
    if (timer_ >= 0) {
        // The machine's clock never fails to read.
        std::int64_t utc = options_.clock.Now(problem)->utc + options_.replanSeconds;
        if (plan.nextLocal) utc = std::min(utc, *plan.nextLocal - plan.offset);
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(std::max<std::int64_t>(utc, 1));  // 0 disarms
        ::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr);
    }
    for (;;) {
        pollfd fds[3] = {{inotify_, POLLIN, 0}, {timer_, POLLIN, 0}, {notifier_.fd(), POLLIN, 0}};
        int timeoutMs = -1;
        if (!open_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                listenUntil_ - std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        }
        const int n = ::poll(fds, 3, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) open_.clear();  // listened long enough
            if (open_.empty()) notifier_.Disconnect();
            return true;
        }
        bool wake = false;
        if (fds[1].revents) {
            std::uint64_t expirations = 0;
            // ECANCELED: the clock was set; either way it is time to look again.
            if (::read(timer_, &expirations, sizeof expirations) < 0) expirations = 0;
            wake = true;
        }
        if (fds[2].revents) {
            HandleBusEvents();
            if (open_.empty()) return true;  // nothing more to hear: time to look again
        }
        if (fds[0].revents) {
            alignas(inotify_event) char buf[4096];
            ssize_t len;
            while ((len = ::read(inotify_, buf, sizeof buf)) > 0) {
                for (char* p = buf; p < buf + len;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(p);
                    p += sizeof(inotify_event) + e->len;
                    if (e->wd == dataWatch_ &&
                        (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)))
                        return false;
                    const std::string name = e->len ? e->name : "";
                    if (name == ReminderSchedule::kFile ||
                        (options_.clock.fromFile() && name == Name(options_.clock.file())))
                        wake = true;
                }
            }
        }
        if (wake) return true;
    }
}

}  // namespace tools
