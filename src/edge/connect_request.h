#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/temporary_file.h"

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
    // Starts the connection watch of the run just begun (see watchConnection), on a thread of its
    // own; false when it could not be started.
    std::function<bool(std::shared_ptr<const EdgeRun> run)> startConnectionWatch{};
    // A new password for the edge's management port, random and unguessable.
    std::function<std::string()> newManagementPassword{};
    // Whether the text survives the system's ANSI code page exactly (see survivesSystemCodePage):
    // the edge is an ANSI program, and a best fit could turn a character into a quote or a
    // backslash of its command line, or change its key. Without it no edge starts.
    std::function<bool(std::u16string_view text)> survivesSystemCodePage{};
    // Writes a file of edge options (GBK lines) that only administrators and SYSTEM can read;
    // null when it could not be written.
    std::function<std::shared_ptr<TemporaryFile>(std::string_view lines)> writeOptionsFile{};
};

// The connect request, on a connect thread of its own, under jobLock, which every connect and stop
// holds while it works: so when a run's edge is running by then (an auto connect and a click, or
// two clicks), this connect starts nothing. Otherwise it checks the adapter, the server list, the
// group name and (for a fixed address) the address in this order, refusing with a tip at the
// click point; writes the edge when it is missing; stores the fixed address; gives the edge a
// management password of the run's own (unless the extra options name one); refuses with a tip a
// command line (the edge's path and every option) or key that the system's code page would change;
// stores the group name and the password (kept for a later launcher); starts the edge hidden
// through the console runner
// with its command line; empties the run log of the run before; starts the output monitor and
// the connection watch; shows the running look, or " 启动失败" when the edge did not start. A
// monitor or watch that cannot start ends the run with its edge (unread, the edge would soon
// block on its full output pipe) and shows " 启动失败" too. It ends its 加载图标 (showBusy,
// started by its starter) and enables 开始按钮 on every way out. The edge it starts becomes the
// current edge run, which its monitor reads and a stop ends; while the adapter check's help run
// lives, the status watch adopts no edge.
void connectRequest(AppState& app, const ConnectServices& services);

}  // namespace vextral
