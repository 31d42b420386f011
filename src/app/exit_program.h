#pragma once

#include <functional>

namespace vextral {

// What leaving the launcher needs from the system.
struct ExitServices {
    std::function<bool()> edgeRunning;                // a process "edge_vextral.exe" exists
    std::function<bool()> confirmLeavingEdgeRunning;  // asks; true for OK
    std::function<void()> removeTrayIcon;
    std::function<void()> endProcess;  // ends this process at once, exit code 0
};

// "退出": when an edge runs, asks first (Cancel changes nothing); then removes the tray icon and
// ends the process at once. The edge keeps running and the next start finds it again.
void exitProgram(const ExitServices& services);

}  // namespace vextral
