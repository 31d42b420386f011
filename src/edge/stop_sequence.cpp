#include "edge/stop_sequence.h"

#include <mutex>

#include "core/app_state.h"
#include "edge/companions/companions.h"
#include "edge/edge_texts.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_state.h"
#include "main_window_port/run_status_texts.h"

namespace vextral {
namespace {

bool isRunning(const std::shared_ptr<const EdgeRun>& run) {
    return run && run->process && run->process->isRunning();
}

// Asks the run's edge to stop on its management port; true once it has ended. The wait is the
// stop thread's, which owns no window: there is nothing to pump meanwhile.
bool stopGracefully(const EdgeRun& run, const StopServices& services) {
    return services.askEdge && services.askEdge(run, ManagementAccess::Write, "stop").answered() &&
           run.process->waitForEnd(kGracefulStopWaitMs);
}

}  // namespace

std::wstring killEdgeArguments(ProcessId id) {
    return L"/f /t /pid " + std::to_wstring(id);
}

std::wstring killEdgeOnlyArguments(ProcessId id) {
    return L"/f /pid " + std::to_wstring(id);
}

void stopSequence(AppState& app, const StopServices& services, std::uint64_t runNumber,
                  StopPurpose purpose) {
    MainWindowPort& window = services.window;
    const std::lock_guard lock(app.jobLock);

    const std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if ((run ? run->number : 0) != runNumber) {
        // The run this stop was asked for is over; the current one is not this stop's to end.
        window.showBusy(false);
        return;
    }
    if (run) {
        // What the run's watches would show now (a failed registration) is no longer true.
        app.edgeRuns.beginStop(run->number);
    }
    if (isRunning(run) && !stopGracefully(*run, services)) {
        const ProcessId id = run->process->processId();
        const std::wstring edgeId = std::to_wstring(id);
        // One signal only: n2n's console handler ends the edge gracefully at the first
        // Ctrl+Break and exits at once at a second one, before it has left its supernode.
        const bool signalled = services.companions.runHiddenAndWait(
                                   Companion::SignalTool, edgeId) == CompanionRun::Started;
        if (signalled) {
            run->process->waitForEnd(kSignalStopWaitMs);
        }
        const auto runTaskkill = [&](const std::wstring& arguments) {
            return services.runSystemProgram(
                systemProgramRun(services.systemDirectory, L"taskkill.exe", arguments));
        };
        if (isRunning(run) && runTaskkill(killEdgeArguments(id)) != 0) {
            runTaskkill(killEdgeOnlyArguments(id));
        }
    }
    if (run) {
        app.edgeRuns.end(run->number);
    }
    app.edgePid = 0;

    const bool endedByItself = purpose == StopPurpose::EndedByItself;
    if (!endedByItself) {
        window.setText(Control::运行状态标签, texts::kStatusIdle);
        window.showNotice("");
    }
    window.setTrayImage(TrayImage::Idle);
    if (window.isChecked(Control::DHCP选择框)) {
        window.setText(Control::虚拟IP, texts::kWaitingForAddress);
    }
    // Its own 加载图标 ends; a restart keeps 开始按钮 disabled until its connect ends.
    window.showBusy(false);
    if (purpose != StopPurpose::Restart) {
        window.setEnabled(Control::开始按钮, true);
    }
    if (endedByItself) {
        setIdleControls(window);
    } else {
        setRunState(window, app, false);
    }
}

void stopEdgeAtSessionEnd(AppState& app, const AskEdge& askEdge) {
    const std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if (isRunning(run) && askEdge(*run, ManagementAccess::Write, "stop").answered()) {
        run->process->waitForEnd(kGracefulStopWaitMs);
    }
}

void statusWatchTick(AppState& app, const StatusWatchServices& services) {
    std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if (!isRunning(run) && !app.helpRunActive.load()) {
        if (std::shared_ptr<HeldProcess> found = services.findOwnEdge()) {
            // A connect may have begun its run with this very edge while it was looked for.
            run = app.edgeRuns.adopt(
                std::move(found), app.extraParams.get(), run ? run->number : 0,
                services.window.text(Control::组名称),
                services.keptManagementPassword ? services.keptManagementPassword() : "");
        }
    }
    if (isRunning(run)) {
        app.edgePid = run->process->processId();
        setRunState(services.window, app, true);
        return;
    }
    // A restart pumps messages while its stop runs: a stop from here would end the restart's
    // wait with the start button enabled before its connect.
    if (services.window.startButtonTag() == "1" && !app.restartRunning) {
        if (run && !app.edgeRuns.stopBegun(run->number)) {
            services.startStop(run->number, StopPurpose::EndedByItself);
            setIdleControls(services.window);
            services.window.setText(Control::运行状态标签, texts::kStatusConnectFailed);
            services.window.showNotice(texts::kEdgeEndedNotice);
            return;
        }
        services.startStop(run ? run->number : 0, StopPurpose::Stop);
        setRunState(services.window, app, false);
    }
}

}  // namespace vextral
