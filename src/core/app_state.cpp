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

// Whether the GBK text ends in a backslash character (not in the trail byte 0x5C of a pair).
bool endsInBackslash(std::string_view text) {
    bool last = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
            ++i;
            last = false;
        } else {
            last = byte == '\\';
        }
    }
    return last;
}

}  // namespace

void AppState::setTempDir(std::string_view directory) {
    tempDir = std::string(directory);
    if (!endsInBackslash(tempDir)) {
        tempDir += '\\';
    }
    edgePath = tempDir + std::string(kEdgeFileName);
    signalPath = tempDir + std::string(kSignalFileName);
    tapInstallerPath = tempDir + std::string(kTapInstallerFileName);
}

}  // namespace vextral
