#include "platform/javabridge/ReminderSchedule.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Opens without following a link and without blocking on a FIFO, then checks what was opened.
// Sets missing when there is nothing under that name.
int OpenRegular(const std::string& path, int flags, std::string& problem, bool* missing = nullptr) {
    const int fd =
        ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        problem = errno == ELOOP ? path + " is a link" : Errno("cannot open " + path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = path + " is not a regular file";
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool InRange(std::int64_t t) {
    return t >= -ReminderSchedule::kMaxTimeMagnitude && t <= ReminderSchedule::kMaxTimeMagnitude;
}

}  // namespace

ReminderSchedule::Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

ReminderSchedule::Lock& ReminderSchedule::Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ReminderSchedule::ReminderSchedule(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string ReminderSchedule::path() const { return dataDir_ + "/" + kFile; }

std::optional<ReminderSchedule::List> ReminderSchedule::Read(std::string& problem) const {
    const std::string file = path();
    bool missing = false;
    const int fd = OpenRegular(file, O_RDONLY, problem, &missing);
    if (fd < 0) {
        if (missing) return List{};
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size <= kMaxFileBytes;
    if (!ok) problem = file + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    char buf[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = Errno("cannot read " + file);
            ok = false;
        }
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // It may have grown since it was measured.
        if (static_cast<std::int64_t>(text.size()) > kMaxFileBytes) {
            problem = file + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    if (text.empty()) return List{};
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        problem = file + " is not a list of reminders";
        return std::nullopt;
    }
    List list;
    for (const auto& e : j) {
        Reminder r;
        try {
            r.id = e.at("id").get<int>();
            r.trigger = e.at("trigger").get<std::int64_t>();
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
        if (r.repeatHours < 0 || r.repeatHours > kMaxRepeatHours) r.repeatHours = 0;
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
    const std::string file = path();
    const std::string temp = file + ".tmp";
    // Whatever was left under the temporary name (even a planted link or FIFO) goes first.
    ::unlink(temp.c_str());
    const int fd = OpenRegular(temp, O_WRONLY | O_CREAT | O_EXCL, problem);
    if (fd < 0) return false;
    const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!written) problem = Errno("cannot write " + temp);
    ::close(fd);
    if (written && ::rename(temp.c_str(), file.c_str()) == 0) return true;
    if (written) problem = Errno("cannot replace " + file);
    ::unlink(temp.c_str());
    return false;
}

std::optional<ReminderSchedule::Lock> ReminderSchedule::TakeLock(std::string& problem, bool create,
                                                                 bool* missing) const {
    const std::string file = dataDir_ + "/" + kLockFile;
    const int fd = OpenRegular(file, O_RDWR | (create ? O_CREAT : 0), problem, missing);
    if (fd < 0) return std::nullopt;
    Lock lock(fd);
    const auto until = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem = Errno("cannot lock " + file);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= until) {
            problem = file + " is held by another process";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    return lock;
}

bool ReminderSchedule::Update(List& list, const std::function<bool(List&)>& change,
                              std::string& problem) const {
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
    List due;
    // Ids are unique in a list: a new reminder with an old id replaces the old one.
    std::optional<int> latest;
    std::int64_t latestTrigger = 0;
    for (const auto& r : list)
        if (r.repeatHours == 0 && r.trigger <= now && now - r.trigger <= kStaleSeconds &&
            (!latest || r.trigger > latestTrigger)) {
            latest = r.id;
            latestTrigger = r.trigger;
        }
    for (auto it = list.begin(); it != list.end();) {
        if (it->trigger > now) {
            ++it;
            continue;
        }
        if (it->repeatHours > 0) {
            // Missed repeats are skipped: one notice, then the next time still ahead.
            due.push_back(*it);
            const std::int64_t step = it->repeatHours * kSecondsPerHour;
            it->trigger += ((now - it->trigger) / step + 1) * step;
            ++it;
            continue;
        }
        if (latest == it->id)
            due.push_back(*it);
        else
            EngineLog::Log("Notifications: reminder " + std::to_string(it->id) + " was due " +
                           std::to_string(now - it->trigger) + " s ago" +
                           (now - it->trigger > kStaleSeconds ? ", too long ago to show"
                                                              : ", after it came a later one") +
                           "; dropped");
        it = list.erase(it);
    }
    return due;
}

std::optional<std::int64_t> ReminderSchedule::NextTrigger(const List& list) {
    std::optional<std::int64_t> next;
    for (const auto& r : list)
        if (!next || r.trigger < *next) next = r.trigger;
    return next;
}

}  // namespace platform
