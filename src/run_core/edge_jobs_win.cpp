/*
 * Binds the run's job functions to the app state, the window port, the settings and the management
 * client, mostly as callbacks they call when needed. A connect request is handed the starters of
 * the output monitor and the connection watch, and the status tick the starter of a stop, so one
 * job can launch the next. Connect, stop, monitor and watch run on workers; the tick and the
 * companions' preparation run on the caller's thread. The callbacks capture `this`, so the object
 * must outlive them all.
 */
#include "run_core/edge_jobs_win.h"

#include <windows.h>

#include <utility>

#include "core/app_state.h"
#include "core/held_process_win.h"
#include "core/hidden_process_win.h"
#include "core/machine_facts.h"
#include "core/process_list.h"
#include "core/random_text.h"
#include "core/system_paths_win.h"
#include "core/worker_thread.h"
#include "edge/companions/companions.h"
#include "edge/connect_request.h"
#include "edge/management/connection_watch.h"
#include "edge/management/management_channel_win.h"
#include "edge/output/output_monitor.h"
#include "edge/process/companion_startup.h"
#include "edge/process/console_process.h"
#include "edge/process/edge_options_file_win.h"
#include "edge/process/tap_adapter.h"
#include "main_window_port/main_window_port.h"
#include "settings/settings_store.h"
#include "text/system_code_page.h"

namespace vextral {

namespace {

// Letters and digits: a password the edge's request line carries as it is.
constexpr int kManagementPasswordLength = 24;

// Each run's management port gets a password of its own.
std::string newManagementPassword() {
    return secretText(kManagementPasswordLength,
                      kRandomDigits | kRandomLowerCase | kRandomUpperCase);
}

}  // namespace

EdgeJobs::EdgeJobs(AppState& app, MainWindowPort& window, SettingsStore& settings)
    : app_(app),
      window_(window),
      settings_(settings),
      // Tags begin anywhere: a reply to an earlier launcher's request is never taken for one.
      management_(openManagementChannel, static_cast<std::uint32_t>(GetTickCount())) {}

void EdgeJobs::startEdgeJob(std::function<void()> job) {
    // Shown before the worker starts, because the job itself ends the busy look. A view that
    // counts, as `CoreWindowView` does, would drop a quick job's end at 0 and then count the late
    // start to 1, staying busy for good.
    window_.showBusy(true);
    if (!startWorker(std::move(job))) {
        window_.showBusy(false);
        window_.setEnabled(Control::开始按钮, true);
    }
}

void EdgeJobs::startConnectRequest() {
    // As for a click: no second connect while this one works (the auto connect, a restart).
    window_.setEnabled(Control::开始按钮, false);
    startEdgeJob([this] {
        // The braces fill the job's dependencies by position, so their order matters. `companions`
        // and `console` are dereferenced on the worker and must be set in `app_` before a connect
        // starts.
        connectRequest(
            app_,
            {window_, settings_, *app_.companions, *app_.console,
             [this] {
                 return isTapAdapterUnavailable(*app_.companions, *app_.console, app_.tempDir);
             },
             [] { return systemMachineFacts().localAddresses(); },
             [this](std::shared_ptr<const EdgeRun> run) {
                 return startOutputMonitor(std::move(run));
             },
             [this](std::shared_ptr<const EdgeRun> run) {
                 return startConnectionWatch(std::move(run));
             },
             newManagementPassword, survivesSystemCodePage,
             [this](std::string_view lines) { return writeEdgeOptionsFile(app_.tempDir, lines); }});
    });
}

void EdgeJobs::startStopSequence(StopPurpose purpose, std::uint64_t runNumber) {
    // Purpose and run number are copied, since the worker goes on after this call has returned.
    startEdgeJob([this, purpose, runNumber] {
        stopSequence(app_,
                     {window_, *app_.companions, systemDirectory(),
                      [](const SystemProgramRun& run) { return runHiddenAndWait(run); }, askEdge()},
                     runNumber, purpose);
    });
}

bool EdgeJobs::startOutputMonitor(std::shared_ptr<const EdgeRun> run) {
    // `monitorOutput` gets only a reference; the share moved into the worker keeps the run alive
    // until it returns, even if every other holder lets go.
    return startWorker([this, run = std::move(run)] { monitorOutput(app_, window_, *run); });
}

bool EdgeJobs::startConnectionWatch(std::shared_ptr<const EdgeRun> run) {
    return startWorker([this, run = std::move(run)] {
        watchConnection(
            app_,
            {window_, askEdge(),
             [this](int milliseconds) { return app_.connectionPoll.waitFor(milliseconds); }},
            *run);
    });
}

void EdgeJobs::statusTick(bool lookForEdgeLeftRunning) {
    // A null process stands for "none found", so the process list is skipped without a separate
    // case. The password is read from the settings, not made anew: an edge already running has its
    // own, and a fresh one would not match it.
    statusWatchTick(app_, {window_,
                           [this, lookForEdgeLeftRunning]() -> std::shared_ptr<HeldProcess> {
                               return lookForEdgeLeftRunning ? findRunningProgram(app_.edgePath)
                                                             : nullptr;
                           },
                           [this](std::uint64_t runNumber, StopPurpose purpose) {
                               startStopSequence(purpose, runNumber);
                           },
                           [this] { return settings_.read(kManagementPasswordSetting); }});
}

AskEdge EdgeJobs::askEdge() {
    // Every request carries the run's password: only the run's own edge answers it, whatever
    // else shares the port.
    return [this](const EdgeRun& run, ManagementAccess access, std::string_view command) {
        // Stop and watch workers and outside callers all ask through this one client.
        return management_.ask(run, access, command);
    };
}

std::string_view EdgeJobs::prepareCompanions() {
    // Needs `companions` set in `app_`; being synchronous, it has its result ready before the
    // caller goes on.
    return prepareCompanionsAtStartup({systemMachineFacts(), *app_.companions, window_});
}

}  // namespace vextral
