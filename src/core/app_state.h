#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/edge_runs.h"
#include "core/guarded.h"
#include "core/poll_signal.h"
#include "core/run_log.h"

namespace vextral {

class TrayIcon;
class ConsoleProcess;
class Companions;

// A point on the screen, in pixels.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// File names of the companion programs in the temporary directory.
inline constexpr std::string_view kEdgeFileName = "edge_vextral.exe";
inline constexpr std::string_view kSignalFileName = "signal_vextral.exe";
inline constexpr std::string_view kTapInstallerFileName = "tap_vextral.exe";
// The command shell the edge's system() calls start (its COMSPEC): cmd without AutoRun.
inline constexpr std::string_view kCommandShellFileName = "cmd_vextral.exe";

// The one process-wide state record, built at program entry and released at its end. Fields that
// several threads touch carry their own guard; the rest belong to one thread or are written once
// before any other thread starts.
struct AppState {
    // "host:port" of the supernodes, built-in ones first; emptied and refilled by each load.
    Guarded<std::vector<std::string>> serverList;
    Guarded<std::string> selectedServer;
    Guarded<std::string> extraParams;

    // Written once by the UI thread before any worker starts. File-system paths are wide (UTF-16
    // on Windows), as the system gives them, so that any user name gives working paths.
    std::wstring tempDir;  // ends in a backslash
    std::wstring edgePath;
    std::wstring signalPath;
    std::wstring tapInstallerPath;
    std::wstring commandShellPath;

    // The id of the current run's edge as the status watch last saw it; 0 once a stop has ended.
    std::atomic<std::uint32_t> edgePid{0};
    // The edge run the launcher started or adopted, and the gate for its monitor's writes.
    EdgeRuns edgeRuns;
    // While the adapter check's help run of the edge lives: that process bears the edge's name
    // and path but is no edge run, and the watch must not take it for one.
    std::atomic<bool> helpRunActive{false};
    // Wakes the connection watch of the current run to ask its edge at once (the machine has
    // woken from sleep).
    PollSignal connectionPoll;

    // Platform objects, created at program entry by the Windows build (the console object and the
    // companion files by the edge subsystem). Shared pointers so that this record needs no
    // complete type.
    std::shared_ptr<ConsoleProcess> console;
    std::shared_ptr<Companions> companions;
    std::shared_ptr<TrayIcon> tray;

    // Serialises the background jobs; a job may take it again on its own thread.
    std::recursive_mutex jobLock;
    std::atomic<std::int32_t> startupJobsDone{0};
    // The start-up job has put the settings into the form and prepared the companions: a connect
    // asked for before waits until then.
    std::atomic<bool> startupDone{false};

    int minimizeNoticeCount = 0;  // UI thread only
    // While saving the extra options restarts the edge (UI thread only).
    bool restartRunning = false;
    Guarded<ScreenPoint> tipPoint;
    std::vector<std::string> commandLineArgs;  // UI thread only
    Guarded<std::string> peerQueryUrl;

    // The run log: lines ending in "\r\n", its last 1 MiB. Each append, clear and read is atomic.
    void appendLog(std::string_view text) { log_.append(text); }
    void clearLog() { log_.clear(); }
    std::string logText() const { return log_.text(); }
    // What a reader that stands at `mark` has not seen yet.
    RunLogChange logChangeSince(const RunLogMark& mark) const { return log_.changeSince(mark); }

    // Sets the companion paths from the temporary directory, adding the final backslash when it
    // has none.
    void setTempDir(std::wstring_view directory);

  private:
    RunLog log_;
};

}  // namespace vextral
