#include "core/app_state.h"

namespace vextral {

void AppState::appendLog(std::string_view text) {
    std::lock_guard lock(logMutex_);
    logText_.append(text);
}

void AppState::clearLog() {
    std::lock_guard lock(logMutex_);
    logText_.clear();
}

std::string AppState::logText() const {
    std::lock_guard lock(logMutex_);
    return logText_;
}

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
}

}  // namespace vextral
