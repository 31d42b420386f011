#include "peers/last_seen.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace vextral {
namespace {

constexpr std::size_t kSecondsTextLength = 10;
constexpr std::int64_t kUtcPlus8Seconds = 8 * 3600;
// JavaScript's dates reach 100 million days either side of 1970.
constexpr double kLargestMilliseconds = 8.64e15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a decimal number written the plain way: a sign, digits with an optional fraction
// (or a fraction alone), an optional exponent; nothing else, no blanks.
std::optional<double> decimalNumber(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t numberStart = at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponentStart = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        if (at == exponentStart) {
            return std::nullopt;
        }
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(value)) {
        return std::nullopt;  // beyond the range of doubles
    }
    return negative ? -value : value;
}

}  // namespace

CivilTime civilTimeOf(std::int64_t secondsSince1970) {
    using namespace std::chrono;
    const sys_seconds instant{seconds{secondsSince1970}};
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{instant - day};
    return CivilTime{static_cast<int>(date.year()),
                     static_cast<int>(static_cast<unsigned>(date.month())),
                     static_cast<int>(static_cast<unsigned>(date.day())),
                     static_cast<int>(time.hours().count()),
                     static_cast<int>(time.minutes().count()),
                     static_cast<int>(time.seconds().count())};
}

std::string formatCivilTime(const CivilTime& time) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string formatLastSeen(std::string_view value, int clock, const LocalTimeSource& local) {
    const std::optional<double> number = decimalNumber(value);
    if (!number || std::fabs(*number) > kLargestMilliseconds) {
        return {};
    }
    if (value.size() == kSecondsTextLength) {
        // Seconds, shown at UTC plus 8 hours on every system.
        if (std::fabs(*number) * 1000 > kLargestMilliseconds) {
            return {};
        }
        CivilTime time = civilTimeOf(static_cast<std::int64_t>(*number) + kUtcPlus8Seconds);
        const bool twelveHour = clock == kTwelveHourClock ||
                                (clock != kTwentyFourHourClock && local.localeUses12HourClock());
        if (twelveHour) {
            time.hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
        }
        return formatCivilTime(time);
    }
    // Milliseconds, in the system's local time zone.
    const std::optional<CivilTime> time = local.localTime(static_cast<std::int64_t>(*number));
    return time ? formatCivilTime(*time) : std::string();
}

}  // namespace vextral
