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

// The civil date of a day count since 1970-01-01, computed in 64 bits (the days-from-civil
// algorithm run backwards), as a second opinion on civilTimeOf.
vextral::CivilTime expectedCivilTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year),
            static_cast<int>(month),
            static_cast<int>(day),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

bool operator==(const vextral::CivilTime& a, const vextral::CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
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
        FUZZ_CHECK(civilTimeOf(seconds) == expectedCivilTime(seconds));
    }
    return 0;
}
