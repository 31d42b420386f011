#include "ui/launcher_path.h"

namespace vextral {

LauncherPathParts splitLauncherPath(std::string_view path) {
    std::size_t lastBackslash = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '\\') {
            lastBackslash = i;
        } else if (byte >= 0x81 && byte <= 0xFE && i + 1 < path.size()) {
            ++i;  // the trail byte of a double-byte character
        }
    }
    if (lastBackslash == std::string_view::npos) {
        return {std::string_view(), path};
    }
    return {path.substr(0, lastBackslash), path.substr(lastBackslash + 1)};
}

}  // namespace vextral
