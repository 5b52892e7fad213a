#pragma once
#include <cstdint>
#include <string>

namespace services {

// A span of time in 100-nanosecond ticks.
struct TimeSpan {
    std::int64_t ticks = 0;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    // The usual text of a span: [-][d.]hh:mm:ss[.fffffff].
    std::string ToString() const;
};

// A local wall-clock date-time in 100-nanosecond ticks since 0001-01-01 00:00:00, with no time
// zone attached: the date-time type the device services and the reminders work with.
class DateTime {
  public:
    static constexpr std::int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;

    DateTime() = default;  // the zero date-time, 0001-01-01 00:00:00
    // std::invalid_argument when the parts form no date-time of the years 1 to 9999.
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second);
    static DateTime FromTicks(std::int64_t ticks);
    // The local wall-clock time now, as the operating system reads it through its time zone.
    static DateTime Now();
    // Seconds since 1970-01-01 00:00:00 of the local date-time counted as if it were UTC.
    static DateTime FromLocalSeconds(double seconds);

    std::int64_t ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    TimeSpan operator-(const DateTime& o) const { return {ticks_ - o.ticks_}; }
    auto operator<=>(const DateTime&) const = default;

    // yyyy-MM-dd HH:mm:ss
    std::string ToString() const;

  private:
    explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    void Civil(int& year, int& month, int& day) const;
    std::int64_t ticks_ = 0;
};

}  // namespace services
