#include "edge/stop_sequence.h"

#include <mutex>

#include "core/app_state.h"
#include "edge/companions.h"
#include "ui/main_window_port.h"
#include "ui/main_window_texts.h"
#include "ui/run_state.h"

namespace vextral {
namespace {

constexpr int kSignalRuns = 3;

bool isRunning(const std::shared_ptr<const EdgeRun>& run) {
    return run && run->process && run->process->isRunning();
}

}  // namespace

std::wstring killEdgeArguments(ProcessId id) {
    return L"/f /t /pid " + std::to_wstring(id);
}

std::wstring killEdgeOnlyArguments(ProcessId id) {
    return L"/f /pid " + std::to_wstring(id);
}

void stopSequence(AppState& app, const StopServices& services, StopPurpose purpose) {
    MainWindowPort& window = services.window;
    const std::lock_guard lock(app.jobLock);

    const std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if (isRunning(run)) {
        const ProcessId id = run->process->processId();
        const std::wstring edgeId = std::to_wstring(id);
        for (int signal = 0; signal < kSignalRuns; ++signal) {
            services.companions.runHiddenAndWait(Companion::SignalTool, edgeId);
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

    window.setText(Control::运行状态标签, texts::kStatusIdle);
    window.showNotice("");
    window.setTrayImage(TrayImage::Idle);
    if (window.isChecked(Control::DHCP选择框)) {
        window.setText(Control::虚拟IP, texts::kWaitingForAddress);
    }
    // Its own 加载图标 ends; a restart keeps 开始按钮 disabled until its connect ends.
    window.showBusy(false);
    if (purpose == StopPurpose::Stop) {
        window.setEnabled(Control::开始按钮, true);
    }
    setRunState(window, app, false);
}

void statusWatchTick(AppState& app, const StatusWatchServices& services) {
    std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if (!isRunning(run) && !app.helpRunActive.load()) {
        // The edge found may be the one a connect has just started: once the connect has begun
        // its run, that run stays.
        if (std::shared_ptr<HeldProcess> found = services.findOwnEdge()) {
            run = app.edgeRuns.adoptInPlaceOf(run, std::move(found));
        }
    }
    if (isRunning(run)) {
        app.edgePid = run->process->processId();
        setRunState(services.window, app, true);
        return;
    }
    if (services.window.startButtonTag() == "1") {
        services.startStop();
        setRunState(services.window, app, false);
    }
}

}  // namespace vextral
