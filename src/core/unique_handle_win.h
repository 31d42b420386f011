#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vextral {

// Owners of Windows handles: each closes its handle with the matching call when it goes.
template <typename Handle, auto close>
struct HandleDeleter {
    void operator()(Handle handle) const { close(handle); }
};

template <typename Handle, auto close>
using UniqueWinHandle =
    std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Handle, close>>;

// A kernel object handle (process, thread, file, pipe, snapshot, mutex). Null and
// INVALID_HANDLE_VALUE are both "no handle": make it only from a valid one.
using UniqueHandle = UniqueWinHandle<HANDLE, &CloseHandle>;
using UniqueKey = UniqueWinHandle<HKEY, &RegCloseKey>;
using UniqueIcon = UniqueWinHandle<HICON, &DestroyIcon>;
using UniqueMenu = UniqueWinHandle<HMENU, &DestroyMenu>;
inline void deleteFont(HFONT font) {
    DeleteObject(font);
}
using UniqueFont = UniqueWinHandle<HFONT, &deleteFont>;
using UniqueLibrary = UniqueWinHandle<HMODULE, &FreeLibrary>;
using UniqueSid = UniqueWinHandle<PSID, &FreeSid>;

}  // namespace vextral
