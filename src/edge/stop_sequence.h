#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/held_process.h"
#include "core/system_programs.h"
#include "edge/management/management_client.h"

namespace vextral {

struct AppState;
class Companions;
class MainWindowPort;

// taskkill's arguments that end the edge of the current run by its id, with whatever it started
// (/t). The id is safe to use: the run holds the process, so the id is no other process's.
std::wstring killEdgeArguments(ProcessId id);
// The same without /t, for a taskkill that refuses the first command (Wine's knows no /t).
std::wstring killEdgeOnlyArguments(ProcessId id);

// What the stop sequence works with.
struct StopServices {
    MainWindowPort& window;
    Companions& companions;
    // The system folder, where taskkill is.
    std::wstring systemDirectory;
    // Runs a program of the system folder with a hidden window, inheriting no handle, and waits
    // until it ends (for a bounded time): its exit code, or -1 when it did not start or did not
    // end in time.
    std::function<int(const SystemProgramRun& run)> runSystemProgram;
    // Asks the edge's management port; null: the edge is not asked.
    AskEdge askEdge{};
};

// How long a stop waits for an edge that accepted "stop" on its management port to end.
inline constexpr int kGracefulStopWaitMs = 2000;
// How long a stop waits for an edge to end after the signal tool sent it Ctrl+Break.
inline constexpr int kSignalStopWaitMs = 3000;

// Whether the stop ends the edge for good, for a restart, or tidies up after an edge that ended
// by itself.
enum class StopPurpose { Stop, Restart, EndedByItself };

// The stop sequence, on a stop thread of its own, under jobLock, for the run that was current
// when the stop was asked for (`runNumber`, recorded on the UI thread; 0: none). When another run
// is current by the time the stop holds jobLock (a connect clicked meanwhile began one, or an
// earlier stop ended this one), the stop only ends its 加载图标. Otherwise the run takes no more
// writes from its monitor and watches (a run being stopped shows nothing new), and while its
// edge (started or adopted) runs, it is first asked to stop on its management port ("stop" with
// the password of the run's options), and given kGracefulStopWaitMs to end. An edge that ended
// so ended gracefully (it said goodbye to its supernode) and is neither signalled nor killed.
// Otherwise (no answer, a refused password, still running): the signal tool once with its id
// (Ctrl+Break to the edge, which then leaves its supernode and ends; a second one would end it at
// once, before it has), and, when the signal went out, kSignalStopWaitMs for the edge to end;
// then, when it still runs, taskkill of that process (again without /t when taskkill refused the
// command line), each waited for a bounded time. Edges the launcher did not start from its own
// companion file are never signalled or killed. Then the run ends, edgePid goes back to 0, and the
// idle look shows with " 等待开启", the idle tray icon and "等待分配..." back in 虚拟IP in
// assigned mode, and its 加载图标 ended (showBusy, started by its starter). A stop enables
// 开始按钮; a restart keeps it disabled until its connect ends. It does not check that the edge
// has gone: a survivor is found by the next watch tick. After an edge that ended by itself
// (EndedByItself), the status " 连接失败！点此查看日志" and the run log stay, so that the user
// can read why; the rest of the idle look shows as after a stop.
void stopSequence(AppState& app, const StopServices& services, std::uint64_t runNumber,
                  StopPurpose purpose = StopPurpose::Stop);

// The user's session ends, and the launcher with it: the current run's edge is asked to stop on
// its management port, so that it says goodbye to its supernode, and given kGracefulStopWaitMs
// to end. Nothing else: the system ends what is left. On the UI thread, which the session's end
// waits for; it takes no lock that a job holds.
void stopEdgeAtSessionEnd(AppState& app, const AskEdge& askEdge);

// What a tick of the status watch works with.
struct StatusWatchServices {
    MainWindowPort& window;
    // A running edge started from the launcher's own companion file, held; null when none runs.
    std::function<std::shared_ptr<HeldProcess>()> findOwnEdge;
    // Starts the stop sequence for the run of this number (0: none) on a thread of its own.
    std::function<void(std::uint64_t runNumber, StopPurpose purpose)> startStop;
    // The management password kept for the edge the launcher started last; an edge found
    // running is asked with it.
    std::function<std::string()> keptManagementPassword{};
};

// A tick of the status watch (运行状态时钟, UI thread): while the current run's edge runs, its id
// is recorded and the running look kept. Otherwise an edge running from the launcher's own
// companion file (left by an earlier launcher) becomes the current run, except while the adapter
// check's help run lives; edges from anywhere else are no business of the launcher. When no edge
// of the launcher runs but the window still shows the running look, the stop sequence starts for
// the run the tick saw and the idle look shows; not while a restart runs, whose own stop is under
// way and whose connect follows it. When that run's edge ended with no stop of the launcher
// begun, it ended by itself (a taken adapter, a bad key, a crash): the status says
// " 连接失败！点此查看日志", a balloon says that the edge has ended, and the run log keeps its
// lines until the next connect.
void statusWatchTick(AppState& app, const StatusWatchServices& services);

}  // namespace vextral
