/*
 * Keeps a date-time as one signed count of 100-nanosecond ticks since 0001-01-01 and converts it
 * to and from calendar parts, seconds and text. FromParts tests the parts themselves, while the
 * other factories and AddSeconds pass their result through Checked, so a DateTime stays between 0
 * and kMaxTicks. The remainder and calendar arithmetic in the getters relies on that range.
 * AddMinutes and AddHours go through AddSeconds and so share its rounding and limits. A TimeSpan
 * has no such range and may be negative.
 */
#include "services/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/ports/OperatingSystem.h"

namespace services {

namespace {

constexpr std::int64_t kTicksPerDay = 86400LL * DateTime::kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 719162;
// 9999-12-31 23:59:59.9999999
constexpr std::int64_t kMaxTicks = 3652059LL * kTicksPerDay - 1;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the shifted year.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is first lowered by 399 to get the floor:
    // -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0, 31,
    // 61, 92 and so on.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the shifted year is 1969, era 4 and doe
    // 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table and must be 1 to 12. FromParts tests it before it calls this.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Both ends are allowed. The value is returned so that the check can wrap a constructor argument.
std::int64_t Checked(std::int64_t ticks) {
    if (ticks < 0 || ticks > kMaxTicks)
        throw std::out_of_range("DateTime: outside the years 1 to 9999");
    return ticks;
}

}  // namespace

std::string TimeSpan::ToString() const {
    // The magnitude without overflow for the most negative value.
    const bool negative = ticks < 0;
    // For the minimum, -2^63, ticks + 1 can be negated in 64 signed bits, and the missing 1 is
    // added back after the conversion to unsigned.
    const auto mag =
        negative ? static_cast<std::uint64_t>(-(ticks + 1)) + 1 : static_cast<std::uint64_t>(ticks);
    const std::uint64_t perSecond = kTicksPerSecond;
    const std::uint64_t seconds = mag / perSecond, fraction = mag % perSecond;
    const std::uint64_t days = seconds / 86400;
    char buf[64];
    // n counts the characters written so far, and each later part starts there. The longest text,
    // with an eight-digit day count, has 26 characters, well within the buffer.
    int n = std::snprintf(buf, sizeof buf, "%s", negative ? "-" : "");
    if (days > 0)
        n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%llu.",
                           static_cast<unsigned long long>(days));
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%02u:%02u:%02u",
                       static_cast<unsigned>(seconds / 3600 % 24),
                       static_cast<unsigned>(seconds / 60 % 60),
                       static_cast<unsigned>(seconds % 60));
    // The fraction is padded to seven digits and left out when zero: -15000000 ticks print as
    // -00:00:01.5000000.
    if (fraction > 0)
        std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%07llu",
                      static_cast<unsigned long long>(fraction));
    return buf;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        throw std::invalid_argument("DateTime: " + std::to_string(year) + "/" +
                                    std::to_string(month) + "/" + std::to_string(day) + " " +
                                    std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                    std::to_string(second) + " is no date-time");
    // DaysFromCivil counts from 1970 and is negative before it. The shift makes 0001-01-01 day 0,
    // so valid parts need no further range check.
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    return DateTime(days * kTicksPerDay +
                    (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond);
}

DateTime DateTime::FromTicks(std::int64_t ticks) { return DateTime(Checked(ticks)); }

DateTime DateTime::Now() {
    const auto local = engine::Engine::Get().os().LocalNow().time_since_epoch();
    // A clock finer than 100 nanoseconds loses the excess here, as duration_cast truncates. The
    // count is still from 1970 and is moved to year 1 below.
    const auto ticks = std::chrono::duration_cast<
        std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(local);
    return DateTime(Checked(ticks.count() + kDaysTo1970 * kTicksPerDay));
}

DateTime DateTime::FromLocalSeconds(double seconds) {
    // Rounding down keeps the fraction at zero or above for times before 1970 too: -0.25 becomes
    // -1 whole second and 7500000 ticks.
    const double whole = std::floor(seconds);
    // The negated test also rejects NaN. The limit keeps the cast and the multiplication by ticks
    // per second within 64 bits; Checked then applies the exact range.
    if (!(std::abs(whole) < 4e11)) throw std::out_of_range("DateTime: outside the years 1 to 9999");
    // Rounding can give a full 10000000 ticks, which the addition below simply carries into the
    // next second.
    const auto fraction =
        static_cast<std::int64_t>(std::round((seconds - whole) * kTicksPerSecond));
    return DateTime(Checked(
        (static_cast<std::int64_t>(whole) + kDaysTo1970 * 86400) * kTicksPerSecond + fraction));
}

void DateTime::Civil(int& year, int& month, int& day) const {
    // Inverse of DaysFromCivil.
    std::int64_t z = ticks_ / kTicksPerDay - kDaysTo1970 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The subtractions take out the leap days so that 365 divides evenly. On the last day of an
    // era, 146096, they give 145999 / 365 = 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 10 and 11 counted from March are January and February. The month must be set before
    // the year, which reads it to undo the shift of DaysFromCivil.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}
// The remainder drops the whole days and the division drops the smaller units. Minute and Second
// work the same way with the next smaller unit.
int DateTime::Hour() const {
    return static_cast<int>(ticks_ % kTicksPerDay / (3600LL * kTicksPerSecond));
}
int DateTime::Minute() const {
    return static_cast<int>(ticks_ % (3600LL * kTicksPerSecond) / (60LL * kTicksPerSecond));
}
int DateTime::Second() const {
    return static_cast<int>(ticks_ % (60LL * kTicksPerSecond) / kTicksPerSecond);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // In whole ticks: a double cannot hold a date's tick count exactly.
    const double delta = std::round(seconds * kTicksPerSecond);
    // NaN fails this test too. A step within the limit can be cast, and its sum with ticks_ stays
    // below 2^63, so Checked sees a true value.
    if (!(std::abs(delta) <= static_cast<double>(kMaxTicks)))
        throw std::out_of_range("DateTime: step too large");
    return DateTime(Checked(ticks_ + static_cast<std::int64_t>(delta)));
}
// Fractions and negative steps work: 0.5 minutes adds 30 seconds, -1 goes back 60.
DateTime DateTime::AddMinutes(double minutes) const { return AddSeconds(minutes * 60); }
DateTime DateTime::AddHours(double hours) const { return AddSeconds(hours * 3600); }

// A fraction of a second is cut off, not rounded.
std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                  Minute(), Second());
    return buf;
}

}  // namespace services
