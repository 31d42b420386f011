#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "edge/extra_params_window_win.h"
#include "edge/output/log_window_win.h"
#include "edge/stop_sequence.h"
#include "main_window/main_window_win.h"
#include "main_window/user_run_autostart_entry.h"
#include "peers/peer_list.h"
#include "peers/peer_window_win.h"
#include "run_core/core_link_win.h"
#include "run_core/core_settings_store.h"
#include "run_core/edge_jobs_win.h"
#include "servers/custom_server_window_win.h"
#include "settings/registry_settings_store.h"
#include "update/version_check.h"

namespace vextral {

// The program between entry and end: AppState, the settings, the main window and its message
// loop, start-up and the ways out.
//
// Worker threads are never joined and use AppState, the settings and the main window until the
// process ends, so the shell is made once and never destroyed: the program ends with the process
// (see runLauncher).
class AppShell {
  public:
    AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Loads the main window, runs start-up and the message loop; gives the exit code.
    int run();

    // Starts a load of the server list on a worker thread of its own (at start-up, on 图片框3 and
    // after the custom servers were saved).
    void startServerListLoad();
    // A click on start before start-up is done: the connect starts once it is.
    void connectOnceStartupIsDone();
    // A connect, resp. a stop of the current run: by the service when it holds the run,
    // otherwise by this program's own jobs.
    void startConnect();
    void stopRun();

    // A press on 图片框4: closes the peer list, or checks and starts the peer query on a worker
    // thread of its own.
    void showPeerList();
    // A double-click on the peer list: the latency probe of the selected row, on a thread of its
    // own.
    void probeLatency();

  private:
    // False when the program must end (no administrator rights).
    bool onMainWindowCreated();
    void startBackgroundJobs();
    void startVersionCheck(VersionCheckMode mode);
    void exitProgram();
    void saveExtraParams();
    // The peer query on a worker thread of its own; its rows open PeerWindow on the UI thread.
    bool startPeerQuery(std::string groupName);
    // The same for the query of the running edge's management port.
    bool startEdgePeerQuery(std::string groupName);
    // Opens PeerWindow with a query's rows, on the UI thread.
    ShowPeerWindow showPeerWindow();
    void openPeerWindow(std::string_view groupName, const std::vector<PeerRow>& rows,
                        bool fromEdge);
    // The edge subsystem's start-up steps, on the start-up thread.
    std::string_view prepareCompanions();
    // From a worker: the message box, then the normal end on the UI thread.
    void endLauncher(std::string_view message);

    AppState app_;
    RegistrySettingsStore registry_;
    // The settings key itself, or (installed) the core that may open it.
    CoreSettingsStore settings_{registry_};
    MainWindow window_;
    CustomServerWindow customServers_;
    ExtraParamsWindow extraParams_;
    LogWindow log_;
    PeerWindow peers_;
    EdgeJobs jobs_;
    // The service's run core, when the service holds the run (installed); null when this program
    // runs the core itself (portable). Set before the first message is handled.
    std::unique_ptr<CoreLink> core_;
    // Installed, 开机自启 puts the window in the user's Run key.
    UserRunAutostartEntry userAutostart_;
};

// The program: makes the shell, runs it, and ends the process with its exit code without
// destroying what running workers may still use.
[[noreturn]] void runLauncher();

// The program's normal end on the UI thread (a failed check at start-up): the tray icon goes.
// The rest of AppState stays for any worker still running and goes with the process.
void releaseAppState(AppState& app);

}  // namespace vextral
