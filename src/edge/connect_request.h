#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vextral {

struct AppState;
struct EdgeRun;
class Companions;
class ConsoleProcess;
class MainWindowPort;
class SettingsStore;

// What a connect request works with; the Windows build passes the real ones, tests fakes.
struct ConnectServices {
    MainWindowPort& window;
    SettingsStore& settings;
    Companions& companions;
    ConsoleProcess& console;
    // The edge's help lists no TAP adapter it can use.
    std::function<bool()> isTapAdapterUnavailable;
    // The machine's own IPv4 addresses, dotted.
    std::function<std::vector<std::string>()> localAddresses;
    // Starts the output monitor of the run just begun, on a thread of its own; false when it
    // could not be started.
    std::function<bool(std::shared_ptr<const EdgeRun> run)> startOutputMonitor;
    // Starts the registration watch of the run just begun, on a thread of its own; false when it
    // could not be started.
    std::function<bool(std::shared_ptr<const EdgeRun> run)> startRegistrationWatch{};
};

// The connect request, on a connect thread of its own, under jobLock: checks the adapter, the
// server list, the group name and (for a fixed address) the address in this order, refusing with
// a tip at the click point; writes the edge when it is missing; stores the group name and the
// fixed address; starts the edge hidden through the console runner with its command line; starts
// the output monitor (and, for an edge that waits for an assigned address, the registration
// watch); shows the running look, or " 启动失败" when the edge did not start. A monitor or watch
// that cannot start ends the run with its edge (unread, the edge would soon block on its full
// output pipe) and shows " 启动失败" too. It ends its 加载图标 (showBusy, started by its starter)
// and enables 开始按钮 on every way out. The edge it starts becomes the current edge run, which
// its monitor reads and a stop ends; while the adapter check's help run lives, the status watch
// adopts no edge.
void connectRequest(AppState& app, const ConnectServices& services);

}  // namespace vextral
