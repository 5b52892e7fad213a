#include "platform/javabridge/ReminderSchedule.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "engine/EngineLog.h"

namespace platform {

using engine::EngineLog;

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
// Writers hold the lock for a read and a write of a small file; a longer hold is a stuck process.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);
// Of the reminders a moment leaves unshown, this many are named in the log, the rest counted.
constexpr int kNamedInLog = 5;

bool InRange(std::int64_t t) {
    return t >= -ReminderSchedule::kMaxTimeMagnitude && t <= ReminderSchedule::kMaxTimeMagnitude;
}

}  // namespace

// Holds a reference to the file system, which must outlive this object.
ReminderSchedule::ReminderSchedule(engine::FileSystem& files, std::string dataDir)
    : files_(files), dataDir_(std::move(dataDir)) {}

std::string ReminderSchedule::path() const { return dataDir_ + "/" + kFile; }

bool ReminderSchedule::Exists() const {
    std::string error;
    const auto entries = files_.List(dataDir_, error);
    return entries &&
           std::any_of(entries->begin(), entries->end(),
                       [](const engine::FileSystem::Entry& e) { return e.name == kFile; });
}

// An absent file is an empty schedule, not an error; an empty optional means the file is there but
// could not be read or understood.
std::optional<ReminderSchedule::List> ReminderSchedule::Read(std::string& problem) const {
    const std::string file = path();
    if (!Exists()) return List{};
    const auto bytes = files_.Read(file, kMaxFileBytes, problem);
    if (!bytes) return std::nullopt;
    return Parse(std::string(bytes->begin(), bytes->end()), file, problem);
}

std::optional<ReminderSchedule::List> ReminderSchedule::Parse(const std::string& text,
                                                              const std::string& file,
                                                              std::string& problem) {
    // A file of no bytes is not valid JSON, so it is accepted before the parser sees it.
    if (text.empty()) return List{};
    // Parsing without exceptions gives a discarded value for bad text. That is not an array
    // either, so the one check below covers both cases.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        problem = file + " is not a list of reminders";
        return std::nullopt;
    }
    List list;
    for (const auto& e : j) {
        Reminder r;
        // Each entry is tried on its own, so a missing field or a wrong type costs that entry and
        // not the whole list.
        try {
            r.id = e.at("id").get<int>();
            r.trigger = e.at("trigger").get<std::int64_t>();
            // May be absent, which means no repeat; a value that is not a number still throws.
            r.repeatHours = e.value("repeatHours", std::int64_t{0});
            r.title = e.at("title").get<std::string>();
            r.contents = e.at("contents").get<std::string>();
        } catch (const nlohmann::json::exception&) {
            EngineLog::LogWarning("Notifications: a damaged entry in " + file + " was left out");
            continue;
        }
        if (!InRange(r.trigger)) {
            EngineLog::LogWarning("Notifications: an entry in " + file +
                                  " with a time out of range was left out");
            continue;
        }
        // A bad repeat does not lose the reminder: it is kept and fires once.
        if (r.repeatHours < 0 || r.repeatHours > kMaxRepeatHours) r.repeatHours = 0;
        // Of two entries with the same id the later one wins, which keeps ids unique for TakeDue.
        std::erase_if(list, [&](const Reminder& o) { return o.id == r.id; });
        list.push_back(std::move(r));
    }
    return list;
}

// The whole schedule goes to a temporary file that then replaces the old one, so a crash in
// between leaves either the old schedule or the new, never half of one.
bool ReminderSchedule::Write(const List& list, std::string& problem) const {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& r : list)
        j.push_back({{"id", r.id},
                     {"trigger", r.trigger},
                     {"repeatHours", r.repeatHours},
                     {"title", r.title},
                     {"contents", r.contents}});
    const auto replace = nlohmann::json::error_handler_t::replace;
    std::string text = j.dump(2, ' ', false, replace) + "\n";
    // Never more than a reader takes: laid out plainer when that fits, refused when nothing does,
    // so the file already there stands.
    if (static_cast<std::int64_t>(text.size()) > kMaxFileBytes)
        text = j.dump(-1, ' ', false, replace) + "\n";
    if (static_cast<std::int64_t>(text.size()) > kMaxFileBytes) {
        problem = "the schedule of " + std::to_string(list.size()) + " reminders would take " +
                  std::to_string(text.size()) + " bytes, more than the " +
                  std::to_string(kMaxFileBytes) + " a reader takes; " + path() + " was not written";
        return false;
    }
    return files_.WriteAtomically(path(), text.data(), text.size(), problem);
}

// Tries at least once, since the deadline is checked after an attempt. The steady clock keeps the
// wait right when the wall clock is changed.
ReminderSchedule::Lock ReminderSchedule::TakeLock(std::string& problem) const {
    const std::string file = dataDir_ + "/" + kLockFile;
    const auto until = std::chrono::steady_clock::now() + kLockPatience;
    Lock lock;
    for (;;) {
        switch (files_.TakeLock(file, lock, problem)) {
            case engine::FileSystem::LockResult::Taken:
                return lock;
            case engine::FileSystem::LockResult::Failed:
                return nullptr;
            case engine::FileSystem::LockResult::HeldElsewhere:
                // Leaves the switch only; the loop then waits and tries again.
                break;
        }
        if (std::chrono::steady_clock::now() >= until) return nullptr;
        std::this_thread::sleep_for(kLockRetry);
    }
}

// False means the lock was not obtained or the write failed. A change that returns false counts as
// success without a write, and list still ends up with what the file holds.
bool ReminderSchedule::Update(List& list, const std::function<bool(List&)>& change,
                              std::string& problem) const {
    // Held until the function returns: released between the read and the write, another process's
    // change could be overwritten.
    auto lock = TakeLock(problem);
    if (!lock) return false;
    std::string why;
    auto read = Read(why);
    if (!read) {
        EngineLog::LogWarning("Notifications: " + why + "; taken as no reminders");
        read.emplace();
    }
    list = std::move(*read);
    if (!change(list)) return true;
    return Write(list, problem);
}

ReminderSchedule::List ReminderSchedule::TakeDue(List& list, std::int64_t now) {
    // The time each due reminder last fell due: a repeating one's latest repeat at or before now.
    auto lastDue = [now](const Reminder& r) {
        if (r.repeatHours == 0) return r.trigger;
        const std::int64_t step = r.repeatHours * kSecondsPerHour;
        return r.trigger + (now - r.trigger) / step * step;
    };
    auto showable = [&](const Reminder& r) {
        return r.trigger <= now && (r.repeatHours > 0 || now - r.trigger <= kStaleSeconds);
    };
    // One notice a moment, however many fell due together: the one due last. Ids are unique in
    // a list (a new reminder with an old id replaces the old one).
    std::optional<int> shown;
    std::int64_t shownAt = 0;
    for (const auto& r : list)
        if (showable(r) && (!shown || lastDue(r) > shownAt)) {
            shown = r.id;
            shownAt = lastDue(r);
        }
    List due;
    int quiet = 0;  // left unshown, past the first few that are named in the log
    auto unshown = [&](const Reminder& r, const std::string& what) {
        if (quiet++ < kNamedInLog)
            EngineLog::Log("Notifications: reminder " + std::to_string(r.id) + " was due " +
                           std::to_string(now - lastDue(r)) + " s ago" + what);
    };
    for (auto it = list.begin(); it != list.end();) {
        if (it->trigger > now) {
            ++it;
            continue;
        }
        const bool show = shown == it->id;
        if (show) due.push_back(*it);
        if (it->repeatHours > 0) {
            // Missed repeats are skipped: at most one notice, then the next time still ahead.
            if (!show) unshown(*it, ", beside a later one; it comes again at its next time");
            it->trigger = lastDue(*it) + it->repeatHours * kSecondsPerHour;
            ++it;
            continue;
        }
        if (!show)
            unshown(*it, now - it->trigger > kStaleSeconds ? ", too long ago to show; dropped"
                                                           : ", beside a later one; dropped");
        it = list.erase(it);
    }
    if (quiet > kNamedInLog)
        EngineLog::Log("Notifications: " + std::to_string(quiet - kNamedInLog) +
                       " more reminders due at the same moment were not shown");
    return due;
}

// Looks at repeating and single reminders alike and may return a time already past; an empty list
// gives no value.
std::optional<std::int64_t> ReminderSchedule::NextTrigger(const List& list) {
    std::optional<std::int64_t> next;
    for (const auto& r : list)
        if (!next || r.trigger < *next) next = r.trigger;
    return next;
}

}  // namespace platform
