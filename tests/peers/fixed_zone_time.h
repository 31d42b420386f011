#pragma once

#include <chrono>

#include "peers/last_seen.h"

namespace vextral {

// A time zone at a fixed distance from UTC, with no daylight saving time, and a locale whose
// clock the test chooses.
class FixedZoneTime final : public LocalTimeSource {
  public:
    explicit FixedZoneTime(int offsetMinutes, bool twelveHourLocale = false)
        : offsetMinutes_(offsetMinutes), twelveHourLocale_(twelveHourLocale) {}

    std::optional<CivilTime> localTime(std::int64_t since1970Ms) const override {
        using namespace std::chrono;
        const seconds since1970 = floor<seconds>(milliseconds(since1970Ms));
        return civilTimeOf(since1970.count() + std::int64_t{offsetMinutes_} * 60);
    }
    bool localeUses12HourClock() const override { return twelveHourLocale_; }

  private:
    int offsetMinutes_;
    bool twelveHourLocale_;
};

}  // namespace vextral
