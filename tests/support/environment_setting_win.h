#pragma once

#include <windows.h>

#include <string>

namespace vextral::testing {

// A setting of the test doubles from their environment; empty when it is not set.
inline std::wstring environmentSetting(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

}  // namespace vextral::testing
