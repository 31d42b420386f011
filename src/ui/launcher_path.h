#pragma once

#include <string_view>

namespace vextral {

// A GBK path cut at its last backslash. Backslashes are found by character, so the trail byte
// 0x5C of a double-byte character never cuts.
struct LauncherPathParts {
    std::string_view directory;  // without the trailing backslash; empty when there is none
    std::string_view fileName;   // everything after the last backslash
};

LauncherPathParts splitLauncherPath(std::string_view path);

}  // namespace vextral
