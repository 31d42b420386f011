#include <windows.h>

#include "peers/last_seen.h"

namespace vextral {
namespace {

// FILETIME counts 100-nanosecond steps from 1601-01-01 00:00 UTC.
constexpr std::int64_t kFileTimeUnitsPerMs = 10000;
constexpr std::int64_t kFileTimeOf1970 = 116444736000000000;

class SystemLocalTime final : public LocalTimeSource {
  public:
    std::optional<CivilTime> localTime(std::int64_t milliseconds) const override {
        // Before 1601 or beyond what FILETIME holds, the system cannot convert.
        if (milliseconds < -kFileTimeOf1970 / kFileTimeUnitsPerMs ||
            milliseconds > (INT64_MAX - kFileTimeOf1970) / kFileTimeUnitsPerMs) {
            return std::nullopt;
        }
        const auto units =
            static_cast<ULONGLONG>(milliseconds * kFileTimeUnitsPerMs + kFileTimeOf1970);
        FILETIME utcFile{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
        SYSTEMTIME utc{};
        SYSTEMTIME local{};
        // The zone's rules for that year, daylight saving time included.
        if (!FileTimeToSystemTime(&utcFile, &utc) ||
            !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
            return std::nullopt;
        }
        return CivilTime{local.wYear, local.wMonth,  local.wDay,
                         local.wHour, local.wMinute, local.wSecond};
    }

    bool localeUses12HourClock() const override {
        wchar_t clock[4] = {};
        // "0": the 12-hour clock; any other value the 24-hour one.
        return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 4) > 0 &&
               clock[0] == L'0' && clock[1] == L'\0';
    }
};

}  // namespace

const LocalTimeSource& systemLocalTime() {
    static const SystemLocalTime local;
    return local;
}

}  // namespace vextral
