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

}  // namespace

void stopSequence(AppState& app, const StopServices& services) {
    MainWindowPort& window = services.window;
    const std::lock_guard lock(app.jobLock);

    const std::wstring edgeId = std::to_wstring(app.edgePid.load());
    for (int run = 0; run < kSignalRuns; ++run) {
        services.companions.runHiddenAndWait(Companion::SignalTool, edgeId);
    }
    if (services.runHiddenAndWait(kKillEdgeCommand) != 0) {
        // Also when no edge was left (taskkill then fails too): the second run finds none either.
        services.runHiddenAndWait(kKillEdgeOnlyCommand);
    }

    window.setText(Control::运行状态标签, texts::kStatusIdle);
    window.showNotice("");
    window.setTrayImage(TrayImage::Idle);
    if (window.isChecked(Control::DHCP选择框)) {
        window.setText(Control::虚拟IP, texts::kWaitingForAddress);
    }
    window.showBusy(false);
    window.setEnabled(Control::开始按钮, true);
    setRunState(window, app, false);
}

void statusWatchTick(AppState& app, const StatusWatchServices& services) {
    if (services.isProcessRunning(kEdgeFileName)) {
        app.edgePid = services.firstProcessId(kEdgeFileName);
        setRunState(services.window, app, true);
        return;
    }
    if (services.window.startButtonTag() == "1") {
        services.startStop();
        setRunState(services.window, app, false);
    }
}

}  // namespace vextral
