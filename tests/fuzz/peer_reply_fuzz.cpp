// The peer endpoint's reply (UTF-8 JSON from the network) as rows of the peer list, and the
// "last_seen" values in every clock form, in time zones at both ends of the range.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "peers/fixed_zone_time.h"
#include "peers/last_seen.h"
#include "peers/peer_rows.h"

namespace {

// "yyyy-MM-dd HH:mm:ss" with fields in their ranges; the year may have more than four digits or
// a sign (JavaScript's range reaches year 275760 either side).
bool isCivilTimeText(const std::string& text, int lowestHour, int highestHour) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute,
                    &second, &end) != 6)
        return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= lowestHour &&
           hour <= highestHour && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The seconds since 1970 that a civil time stands for, by the forward calendar calculation
// (days from civil, in 64 bits): the inverse of civilTimeOf, so a round trip checks it.
std::int64_t secondsOf(const vextral::CivilTime& time) {
    const std::int64_t year = time.year - (time.month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t monthFromMarch = time.month > 2 ? time.month - 3 : time.month + 9;
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + time.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

int daysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Each field within its calendar's bounds, so that no two civil times stand for one instant.
bool inRange(const vextral::CivilTime& time) {
    return time.month >= 1 && time.month <= 12 && time.day >= 1 &&
           time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 && time.hour <= 23 &&
           time.minute >= 0 && time.minute <= 59 && time.second >= 0 && time.second <= 59;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const FixedZoneTime beijing(8 * 60);
    const FixedZoneTime farWest(-12 * 60, true);
    const FixedZoneTime farEast(14 * 60);

    const std::optional<std::vector<PeerRow>> rows = peerRowsFromReply(reply, beijing);
    if (rows) {
        for (const PeerRow& row : *rows) {
            FUZZ_CHECK(row.virtualIp.find('/') == std::string::npos);
            FUZZ_CHECK(row.remoteIp.find(':') == std::string::npos);
            FUZZ_CHECK(row.lastSeen.empty() || isCivilTimeText(row.lastSeen, 0, 23));
        }
    }
    peerRowsFromReply(reply, farWest);

    // The reply's first line as a "last_seen" value itself.
    const std::string_view value = reply.substr(0, std::min<std::size_t>(reply.find('\n'), 32));
    for (const LocalTimeSource* zone : {static_cast<const LocalTimeSource*>(&beijing),
                                        static_cast<const LocalTimeSource*>(&farWest),
                                        static_cast<const LocalTimeSource*>(&farEast)}) {
        for (const int clock : {kTwelveHourClock, kTwentyFourHourClock, 0}) {
            const std::string shown = formatLastSeen(value, clock, *zone);
            const bool twelve = clock == kTwelveHourClock ||
                                (clock != kTwentyFourHourClock && zone->localeUses12HourClock());
            FUZZ_CHECK(shown.empty() || isCivilTimeText(shown, twelve && value.size() == 10 ? 1 : 0,
                                                        twelve && value.size() == 10 ? 12 : 23));
        }
    }

    // Every instant that a "last_seen" value can name (JavaScript's range, plus the 8 hours and
    // the widest zone offset) has its calendar date.
    if (size >= sizeof(std::int64_t)) {
        std::int64_t seconds = 0;
        std::memcpy(&seconds, data, sizeof(seconds));
        constexpr std::int64_t kWidest = 8'640'000'000'000 + 15 * 3600;
        seconds %= kWidest + 1;
        const CivilTime time = civilTimeOf(seconds);
        FUZZ_CHECK(inRange(time) && secondsOf(time) == seconds);
    }
    return 0;
}
