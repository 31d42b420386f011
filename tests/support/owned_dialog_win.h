#pragma once

#include <windows.h>

#include <string>

namespace vextral {

struct OwnedDialogSearch {
    HWND owner;
    HWND found = nullptr;
};

inline BOOL CALLBACK matchOwnedDialog(HWND candidate, LPARAM search) {
    auto& wanted = *reinterpret_cast<OwnedDialogSearch*>(search);
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    if (std::wstring(className) == L"#32770" && GetWindow(candidate, GW_OWNER) == wanted.owner &&
        IsWindowVisible(candidate)) {
        wanted.found = candidate;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog (such as a message box) owned by `owner`, of this or another process on the
// test display; null when none is shown.
inline HWND findOwnedDialog(HWND owner) {
    OwnedDialogSearch search{owner};
    EnumWindows(&matchOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace vextral
