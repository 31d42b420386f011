#include "core/resource_bytes_win.h"

#include <windows.h>

namespace vextral {

std::span<const unsigned char> rcdataResource(int resourceId) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    if (!found) {
        return {};
    }
    // A module's resources stay mapped while the module is loaded: nothing to free.
    const HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        return {};
    }
    return {static_cast<const unsigned char*>(bytes), SizeofResource(module, found)};
}

}  // namespace vextral
