#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// A date and time of the civil calendar, as a clock on the wall shows it.
struct CivilTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
};

// The calendar date and time of a moment given in seconds since 1970-01-01 00:00 UTC, in UTC.
CivilTime civilTimeOf(std::int64_t secondsSince1970);

// What the peer list needs to know of the system's time settings. The Windows build gives the
// system's own (systemLocalTime), tests a fixed zone.
class LocalTimeSource {
  public:
    virtual ~LocalTimeSource() = default;
    // The wall-clock time in the system's local time zone at the instant `milliseconds` after
    // 1970-01-01 00:00 UTC; nothing outside the range the system can convert.
    virtual std::optional<CivilTime> localTime(std::int64_t milliseconds) const = 0;
    // Whether the user's locale shows the time with the 12-hour clock.
    virtual bool localeUses12HourClock() const = 0;
};

// Clock selectors of formatLastSeen.
inline constexpr int kTwelveHourClock = 1;
inline constexpr int kTwentyFourHourClock = 2;

// The text of a "last_seen" value:
// - exactly ten characters that read as a whole number of seconds since 1970-01-01 00:00 UTC:
//   that instant in UTC plus 8 hours, whatever the system's time zone, as "yyyy-MM-dd HH:mm:ss"
//   (selector 2), "yyyy-MM-dd hh:mm:ss" with the hours of the 12-hour clock (selector 1), or as
//   the user's locale shows the time (any other selector);
// - any other decimal number: milliseconds since 1970-01-01 00:00 UTC (a fraction dropped), shown
//   in the system's local time zone as "yyyy-MM-dd HH:mm:ss";
// - empty text for an empty value, one that is not a number, and an instant outside the range of
//   dates (JavaScript's 100 million days either side of 1970, or what the system can convert).
std::string formatLastSeen(std::string_view value, int clock, const LocalTimeSource& local);

// The layout of both forms: four-digit year, month and day joined by "-", a space, hours,
// minutes and seconds of two digits each joined by ":".
std::string formatCivilTime(const CivilTime& time);

// The system's time zone and locale. Windows build only.
const LocalTimeSource& systemLocalTime();

}  // namespace vextral
