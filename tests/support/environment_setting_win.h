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

// The directory the process runs in, as the system gives it.
inline std::wstring currentDirectory() {
    wchar_t path[32768];
    const DWORD length = GetCurrentDirectoryW(32768, path);
    return length > 0 && length < 32768 ? std::wstring(path, length) : std::wstring();
}

}  // namespace vextral::testing
