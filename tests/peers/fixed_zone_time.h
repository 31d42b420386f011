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
        const sys_seconds instant =
            floor<seconds>(sys_time<milliseconds>(milliseconds(since1970Ms))) +
            minutes(offsetMinutes_);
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
    bool localeUses12HourClock() const override { return twelveHourLocale_; }

  private:
    int offsetMinutes_;
    bool twelveHourLocale_;
};

}  // namespace vextral
