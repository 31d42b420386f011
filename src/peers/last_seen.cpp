#include "peers/last_seen.h"

#include <charconv>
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
    // The calendar arithmetic in 64 bits: the dates reach years far beyond the +-32767 that
    // std::chrono::year holds (JavaScript's range ends in the year 275760), where a chrono date
    // would wrap to a wrong year.
    std::int64_t days = secondsSince1970 / 86400;
    std::int64_t secondOfDay = secondsSince1970 % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days since 0000-03-01, counted in eras of 400 years (146097 days each).
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilTime{static_cast<int>(year),
                     static_cast<int>(month),
                     static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1),
                     static_cast<int>(secondOfDay / 3600),
                     static_cast<int>(secondOfDay / 60 % 60),
                     static_cast<int>(secondOfDay % 60)};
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
