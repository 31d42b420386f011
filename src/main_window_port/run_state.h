#pragma once

namespace vextral {

struct AppState;
class MainWindowPort;

// The running look (inputs disabled, stop pictures, tag "1") or the idle look (inputs enabled,
// start pictures, tag "0", status " 等待开启", run log emptied).
void setRunState(MainWindowPort& window, AppState& app, bool running);

// Only the idle look's inputs and button (inputs enabled, start pictures, tag "0"): the status
// and the run log stay, as after an edge that ended by itself.
void setIdleControls(MainWindowPort& window);

// Only the running look's inputs and button (inputs disabled, stop pictures, tag "1").
void setRunningControls(MainWindowPort& window);

}  // namespace vextral
