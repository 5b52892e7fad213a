#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ports/FileSystem.h"

namespace platform {

// The reminders file in the data folder, shared by the game's notifications plug-in and the
// reminders agent that delivers while the game is closed. Both change it only while holding its
// lock, reading it afresh each time, so neither undoes what the other wrote.
class ReminderSchedule {
  public:
    static constexpr const char* kFile = "notifications.json";
    static constexpr const char* kLockFile = "notifications.lock";
    // Three reminders take a few hundred bytes; anything this large was not written by us.
    static constexpr std::int64_t kMaxFileBytes = 256 * 1024;
    // Times are whole seconds; past this a file is damaged, and the sums below stay in range.
    static constexpr std::int64_t kMaxTimeMagnitude = std::int64_t{1} << 40;
    static constexpr std::int64_t kMaxRepeatHours = 24 * 366 * 100;
    // A reminder not shown within this long after its time (the longest delay the game asks for)
    // no longer speaks to the player's last visit and is dropped.
    static constexpr std::int64_t kStaleSeconds = 8 * 24 * 3600;

    struct Reminder {
        int id = 0;
        std::int64_t trigger = 0;      // local wall-clock time as seconds since 1970
        std::int64_t repeatHours = 0;  // 0: once
        std::string title, contents;
        bool operator==(const Reminder&) const = default;
    };
    using List = std::vector<Reminder>;

    ReminderSchedule(engine::FileSystem& files, std::string dataDir);

    std::string path() const;
    // Whether anything has the file's name: a file, or something planted there.
    bool Exists() const;

    // Reads the file as it is now; a missing file is an empty schedule. Nothing (with the reason)
    // when the file cannot be taken as a schedule: not a regular file, too large, not a JSON list.
    // Damaged entries are left out with a warning.
    std::optional<List> Read(std::string& problem) const;
    // The schedule in a file's text, by the same rules; name is the file's, for messages.
    static std::optional<List> Parse(const std::string& text, const std::string& name,
                                     std::string& problem);
    // Replaces the file whole (a temporary file renamed over it); false, with the reason, when it
    // could not or the schedule would be larger than Read takes, and the old file then stands.
    bool Write(const List& list, std::string& problem) const;

    // Held for the life of the object.
    using Lock = std::unique_ptr<engine::FileSystem::Lock>;
    // Waits a short while for a writer that holds it; empty, with the reason, past that.
    Lock TakeLock(std::string& problem) const;

    // Under the lock: reads the schedule (a file that is no schedule counts as empty, with a
    // warning), lets change edit it, and writes it back when change returns true. False, with the
    // reason, when the lock or the write failed; list then holds what was read.
    bool Update(List& list, const std::function<bool(List&)>& change, std::string& problem) const;

    // The reminders due at now, to show; they leave the list (a repeating one moves on to its next
    // time still ahead). One moment shows at most one notice, the one due last, however many fell
    // due together (one-off or repeating), and a one-off more than kStaleSeconds late is dropped:
    // a player coming back to a machine after days sees one notice, not a pile. What is left
    // unshown is logged, the first few by id and the rest as a count.
    static List TakeDue(List& list, std::int64_t now);
    // The earliest time in the list, if any.
    static std::optional<std::int64_t> NextTrigger(const List& list);

  private:
    engine::FileSystem& files_;
    std::string dataDir_;
};

}  // namespace platform
