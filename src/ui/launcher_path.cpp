/*
 * Cuts a path without copying: both parts are views into `path`, which must outlive them.
 */
#include "ui/launcher_path.h"

#include "text/gbk.h"

namespace vextral {

LauncherPathParts splitLauncherPath(std::string_view path) {
    const std::size_t lastBackslash = findLastAsciiChar(path, '\\');
    if (lastBackslash == std::string_view::npos) {
        return {std::string_view(), path};
    }
    return {path.substr(0, lastBackslash), path.substr(lastBackslash + 1)};
}

}  // namespace vextral
