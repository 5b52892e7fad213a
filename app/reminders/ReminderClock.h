#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tools {

// What the reminders agent takes for now: the machine's clock and time zone, or, for tests, a
// file holding "UTC-seconds offset-seconds" that can be rewritten at will.
class ReminderClock {
  public:
    explicit ReminderClock(std::string file = "") : file_(std::move(file)) {}

    struct Reading {
        std::int64_t utc = 0;     // seconds since 1970, UTC
        std::int64_t offset = 0;  // local time minus UTC, as the zone is set now
        std::int64_t local() const { return utc + offset; }
    };
    // Nothing, with the reason, when the file holds no time.
    std::optional<Reading> Now(std::string& problem) const;

    // The machine's clock moves by itself; a file's only when it is written.
    bool fromFile() const { return !file_.empty(); }
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

}  // namespace tools
