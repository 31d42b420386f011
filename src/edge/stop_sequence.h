#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/process_list.h"

namespace vextral {

struct AppState;
class Companions;
class MainWindowPort;

// The command that ends every edge by name, whatever the signal tool achieved, with whatever the
// edge started (/t).
inline constexpr std::wstring_view kKillEdgeCommand = L"taskkill /f /t /im edge_vextral.exe";
// The same without /t, for a taskkill that refuses the first command (Wine's knows no /t).
inline constexpr std::wstring_view kKillEdgeOnlyCommand = L"taskkill /f /im edge_vextral.exe";

// What the stop sequence works with.
struct StopServices {
    MainWindowPort& window;
    Companions& companions;
    // Runs a command line with a hidden window, inheriting no handle, and waits until it ends:
    // its exit code, or -1 when it did not start.
    std::function<int(std::wstring_view commandLine)> runHiddenAndWait;
};

// The stop sequence, on a stop thread of its own, under jobLock: the signal tool three times
// with edgePid (Ctrl+Break to the edge), then the kill by name (again without /t when taskkill
// refused the command line), each waited for; then the idle
// look with " 等待开启", the idle tray icon, "等待分配..." back in 虚拟IP in assigned mode, and
// its 加载图标 ended (showBusy, started by its starter), 开始按钮 enabled. It does not check that
// the edge has gone: a survivor is found by the next watch tick.
void stopSequence(AppState& app, const StopServices& services);

// What a tick of the status watch works with.
struct StatusWatchServices {
    MainWindowPort& window;
    std::function<bool(std::string_view imageName)> isProcessRunning;
    std::function<ProcessId(std::string_view imageName)> firstProcessId;
    // Starts the stop sequence on a thread of its own.
    std::function<void()> startStop;
};

// A tick of the status watch (运行状态时钟, UI thread): while an edge runs under the edge's name,
// whoever started it, its id is recorded and the running look kept; when none runs but the
// window still shows the running look, the stop sequence starts and the idle look shows.
void statusWatchTick(AppState& app, const StatusWatchServices& services);

}  // namespace vextral
