#pragma once

namespace vextral {

struct AppState;
class MainWindowPort;

// The running look (inputs disabled, stop pictures, tag "1") or the idle look (inputs enabled,
// start pictures, tag "0", status " 等待开启", run log emptied).
void setRunState(MainWindowPort& window, AppState& app, bool running);

}  // namespace vextral
