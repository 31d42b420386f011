/*
 * Splits a path by searching for its last backslash and returns two views into the caller's own
 * characters, which must outlive them.
 */
#include "main_window/launcher_path.h"

namespace vextral {

LauncherPathParts splitLauncherPath(std::wstring_view path) {
    const std::size_t lastBackslash = path.rfind(L'\\');
    if (lastBackslash == std::wstring_view::npos) {
        return {std::wstring_view(), path};
    }
    return {path.substr(0, lastBackslash), path.substr(lastBackslash + 1)};
}

}  // namespace vextral
