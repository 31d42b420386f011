#include "app/admin_check_win.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vextral {

bool isNtAdmin() {
    struct LibraryDeleter {
        void operator()(HMODULE module) const { FreeLibrary(module); }
    };
    std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter> advpack(
        LoadLibraryW(L"advpack.dll"));
    if (!advpack) {
        return false;
    }
    using IsNtAdminFunction = BOOL(WINAPI*)(DWORD, DWORD*);
    auto isNtAdminFunction = reinterpret_cast<IsNtAdminFunction>(
        reinterpret_cast<void*>(GetProcAddress(advpack.get(), "IsNTAdmin")));
    return isNtAdminFunction && isNtAdminFunction(0, nullptr) != FALSE;
}

}  // namespace vextral
