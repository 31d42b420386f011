#pragma once
// UAC's filtered token, as the tests make it: this process's token with Administrators held for
// deny only. As a primary token it starts a program; as an impersonation token a thread takes it.
#include <windows.h>

#include "core/unique_handle_win.h"

namespace vextral::testing {

// Null when the token could not be made.
inline UniqueHandle filteredToken(TOKEN_TYPE type = TokenPrimary) {
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof administrators;
    HANDLE handle = nullptr;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &handle)) {
        return nullptr;
    }
    const UniqueHandle processToken(handle);
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    if (!CreateRestrictedToken(processToken.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr,
                               &handle)) {
        return nullptr;
    }
    const UniqueHandle restricted(handle);
    if (!DuplicateTokenEx(restricted.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, type,
                          &handle)) {
        return nullptr;
    }
    return UniqueHandle(handle);
}

}  // namespace vextral::testing
