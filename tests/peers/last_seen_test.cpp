#include "peers/last_seen.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "peers/fixed_zone_time.h"

namespace vextral {
namespace {

TEST(LastSeenTest, TenCharactersAreSecondsShownAtUtcPlusEightOnEverySystem) {
    struct Case {
        const char* value;
        int clock;
        bool twelveHourLocale;
        const char* shown;
    };
    const Case cases[] = {
        {"0000000000", kTwentyFourHourClock, false, "1970-01-01 08:00:00"},
        {"1700000000", kTwentyFourHourClock, false, "2023-11-15 06:13:20"},
        {"1700050000", kTwentyFourHourClock, false, "2023-11-15 20:06:40"},
        // The 12-hour clock: hours 1 to 12, no marker for the half of the day.
        {"1700050000", kTwelveHourClock, false, "2023-11-15 08:06:40"},
        {"1699977600", kTwelveHourClock, false, "2023-11-15 12:00:00"},  // midnight
        {"1700020800", kTwelveHourClock, false, "2023-11-15 12:00:00"},  // noon
        {"1700024400", kTwelveHourClock, false, "2023-11-15 01:00:00"},
        // Any other selector follows the locale; 1 and 2 override it.
        {"1700050000", 0, true, "2023-11-15 08:06:40"},
        {"1700050000", 3, false, "2023-11-15 20:06:40"},
        {"1700050000", kTwentyFourHourClock, true, "2023-11-15 20:06:40"},
        {"-000000001", kTwentyFourHourClock, false, "1970-01-01 07:59:59"},
        {"9999999999", kTwentyFourHourClock, false, "2286-11-21 01:46:39"},
        {"1.5000e+09", kTwentyFourHourClock, false, "2017-07-14 10:40:00"},
        // The ends of JavaScript's range of dates, far beyond the years a 16-bit year holds.
        {"8.64000e12", kTwentyFourHourClock, false, "275760-09-13 08:00:00"},
        {"-8.640e+12", kTwentyFourHourClock, false, "-271821-04-20 08:00:00"},
        {"4.0000e+12", kTwentyFourHourClock, false, "128724-12-15 15:06:40"},
    };
    // The system's zone plays no part.
    for (const int zone : {0, -300, 330, 480}) {
        for (const Case& c : cases) {
            EXPECT_EQ(formatLastSeen(c.value, c.clock, FixedZoneTime(zone, c.twelveHourLocale)),
                      c.shown)
                << c.value << " clock " << c.clock << " zone " << zone;
        }
    }
}

// The calendar holds every instant of JavaScript's range of dates (100 million days either side
// of 1970), far beyond the years that a 16-bit year holds.
TEST(LastSeenTest, CivilTimeOfEveryInstantInJavaScriptsRange) {
    struct Case {
        std::int64_t seconds;
        CivilTime time;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59}},
        {951782400, {2000, 2, 29, 0, 0, 0}},
        {2013824543793, {65785, 7, 23, 10, 36, 33}},
        {8640000000000, {275760, 9, 13, 0, 0, 0}},
        {-8640000000000, {-271821, 4, 20, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CivilTime time = civilTimeOf(c.seconds);
        EXPECT_EQ(formatCivilTime(time), formatCivilTime(c.time)) << c.seconds;
    }
}

TEST(LastSeenTest, OtherNumbersAreMillisecondsInTheLocalZone) {
    struct Case {
        const char* value;
        int offsetMinutes;
        const char* shown;
    };
    const Case cases[] = {
        {"1700000000000", 0, "2023-11-14 22:13:20"},
        {"1700000000000", 120, "2023-11-15 00:13:20"},
        {"1700000000000", -300, "2023-11-14 17:13:20"},
        {"1700000000999", 0, "2023-11-14 22:13:20"},  // part of a second dropped
        {"0", 0, "1970-01-01 00:00:00"},
        {"0", 480, "1970-01-01 08:00:00"},
        {"1999.9", 0, "1970-01-01 00:00:01"},
        {"-1000", 0, "1969-12-31 23:59:59"},
        {"1e12", 0, "2001-09-09 01:46:40"},
        {"170000000", 0, "1970-01-02 23:13:20"},  // nine characters: milliseconds
    };
    for (const Case& c : cases) {
        // The locale's 12-hour clock does not change this form.
        EXPECT_EQ(formatLastSeen(c.value, 0, FixedZoneTime(c.offsetMinutes, true)), c.shown)
            << c.value << " zone " << c.offsetMinutes;
    }
}

TEST(LastSeenTest, EmptyTextForWhatIsNoNumberOrNoDate) {
    const FixedZoneTime utc(0);
    for (const char* value :
         {"", "abc", "abcdefghij", " 170000000", "1700000000 ", "0x10", "1,5", "1e", "+", "-", ".",
          "1.2.3", "Infinity", "NaN", "inf", "8640000000000001", "1e400", "1e13xxxxxx"}) {
        EXPECT_EQ(formatLastSeen(value, kTwentyFourHourClock, utc), "") << '"' << value << '"';
    }
}

}  // namespace
}  // namespace vextral
