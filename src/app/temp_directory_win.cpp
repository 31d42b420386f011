#include "app/temp_directory_win.h"

#include <windows.h>

namespace vextral {

std::optional<std::wstring> temporaryDirectory() {
    // Asked with too small a buffer, GetTempPathW gives the size it needs, terminating zero
    // included; the answer may change between two calls (another thread may set TMP), so ask
    // until the path fits.
    std::wstring path;
    DWORD needed = GetTempPathW(0, nullptr);
    for (int attempt = 0; attempt < 8 && needed > 0; ++attempt) {
        path.assign(needed, L'\0');
        const DWORD length = GetTempPathW(needed, path.data());
        if (length == 0) {
            return std::nullopt;
        }
        if (length < needed) {
            path.resize(length);
            return path;
        }
        needed = length;
    }
    return std::nullopt;
}

}  // namespace vextral
