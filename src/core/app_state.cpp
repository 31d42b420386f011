#include "core/app_state.h"

namespace vextral {

namespace {

// The companion file names are ASCII: each byte is one wide character.
std::wstring widenAscii(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

void AppState::setTempDir(std::wstring_view directory) {
    tempDir = std::wstring(directory);
    if (tempDir.empty() || tempDir.back() != L'\\') {
        tempDir += L'\\';
    }
    edgePath = tempDir + widenAscii(kEdgeFileName);
    signalPath = tempDir + widenAscii(kSignalFileName);
    tapInstallerPath = tempDir + widenAscii(kTapInstallerFileName);
    commandShellPath = tempDir + widenAscii(kCommandShellFileName);
}

}  // namespace vextral
