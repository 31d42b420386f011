// The system's local time and the last-seen form under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "peers/last_seen.h"

namespace vextral {
namespace {

// Counts the minutes as if the civil time were UTC, so subtracting the true UTC minutes leaves the
// zone's offset. Seconds are left out.
std::int64_t minutesSinceEpoch(const CivilTime& time) {
    using namespace std::chrono;
    // The variable day already hides the chrono type of that name inside its own initializer,
    // hence the full qualification.
    const sys_days day = year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                                        std::chrono::day{static_cast<unsigned>(time.day)}};
    return duration_cast<minutes>(day.time_since_epoch()).count() + time.hour * 60 + time.minute;
}

TEST(SystemLocalTimeTest, LocalTimeIsUtcMovedByTheZonesBias) {
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    ASSERT_NE(kind, TIME_ZONE_ID_INVALID);
    const LocalTimeSource& local = systemLocalTime();
    for (const std::int64_t milliseconds :
         {std::int64_t{0}, std::int64_t{1700000000000}, std::int64_t{1690000000000},
          std::int64_t{-86400000}, std::int64_t{4102444800000}}) {
        const std::optional<CivilTime> time = local.localTime(milliseconds);
        ASSERT_TRUE(time.has_value()) << milliseconds;
        // The remainder of a negative number is negative in C++; adding 60 and reducing again
        // keeps it in 0 to 59, so -1 gives 59.
        EXPECT_EQ(time->second, static_cast<int>(((milliseconds / 1000) % 60 + 60) % 60));
        const std::int64_t offset = minutesSinceEpoch(*time) - milliseconds / 60000;
        // Windows defines UTC as local time plus bias, hence the minus sign: a Bias of -60 with a
        // DaylightBias of -60 gives offsets 60 and 120.
        const std::int64_t standard = -(zone.Bias + zone.StandardBias);
        const std::int64_t daylight = -(zone.Bias + zone.DaylightBias);
        EXPECT_TRUE(offset == standard || offset == daylight)
            << milliseconds << ": " << offset << " minutes from UTC";
    }
    // FILETIME begins in 1601.
    EXPECT_FALSE(local.localTime(-11644473600001 - 86400000).has_value());
    // This instant lies in the year 275760, past the last year a SYSTEMTIME can hold.
    EXPECT_FALSE(local.localTime(8640000000000000).has_value());
}

TEST(SystemLocalTimeTest, TenZerosShowEightInTheMorningOnEverySystem) {
    EXPECT_EQ(formatLastSeen("0000000000", kTwentyFourHourClock, systemLocalTime()),
              "1970-01-01 08:00:00");
    EXPECT_EQ(formatLastSeen("", kTwentyFourHourClock, systemLocalTime()), "");
}

}  // namespace
}  // namespace vextral
