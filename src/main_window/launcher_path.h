#pragma once

#include <string_view>

namespace vextral {

// A wide path cut at its last backslash.
struct LauncherPathParts {
    std::wstring_view directory;  // without the trailing backslash; empty when there is none
    std::wstring_view fileName;   // everything after the last backslash
};

LauncherPathParts splitLauncherPath(std::wstring_view path);

}  // namespace vextral
