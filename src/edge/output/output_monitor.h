#pragma once

#include <cstddef>

namespace vextral {

struct AppState;
struct EdgeRun;
class MainWindowPort;

inline constexpr std::size_t kOutputReadSize = 2048;

// Reads the output of one edge run until it ends and appends the log lines made from it to the
// run log, showing the assigned address and the registration's outcome in the main window as
// they arrive. It reads without a pause as long as the edge writes: each read waits for the edge
// by itself, and a pause would fill the pipe and block the edge on its own output. It reads only
// its own run's pipe, whatever runs are started meanwhile, and returns once that pipe has ended
// (the edge went). Whatever it would show or log once its run is no longer the current one (a
// stop ended it, or a later run began) is dropped. Runs on a thread of its own.
void monitorOutput(AppState& app, MainWindowPort& window, const EdgeRun& run);

}  // namespace vextral
