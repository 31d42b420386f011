#pragma once

#include <cstddef>
#include <functional>

namespace vextral {

struct AppState;
class ConsoleProcess;
class MainWindowPort;

// What the output monitor works with.
struct OutputMonitorServices {
    MainWindowPort& window;
    ConsoleProcess& console;
    // Whether an edge process ("edge_vextral.exe") runs.
    std::function<bool()> edgeRunning;
    // Waits so many milliseconds (handling the thread's messages, if it has any).
    std::function<void(int milliseconds)> pause;
};

inline constexpr std::size_t kOutputReadSize = 2048;
inline constexpr int kOutputIdlePauseMs = 50;

// Reads the edge's output while an edge process runs and appends the log lines made from it to
// the run log, showing the assigned address and the registration's outcome in the main window
// as they arrive. It reads on without a pause as long as the edge writes: each read waits for
// the edge by itself, and a pause while the edge writes would fill the pipe and block the edge
// on its own output. Only once the output has ended (a read came back empty: the edge went, or
// the pipe broke) does it check for an edge process, pausing between checks while one of an
// earlier run still exists. Runs on a thread of its own; returns when no edge process is left.
void monitorOutput(AppState& app, const OutputMonitorServices& services);

}  // namespace vextral
