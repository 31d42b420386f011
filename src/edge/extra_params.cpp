#include "edge/extra_params.h"

#include <algorithm>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_state.h"
#include "main_window_port/run_status_texts.h"
#include "settings/settings_store.h"
#include "text/clean_blank_lines.h"

namespace vextral {
namespace {

constexpr int kEdgeGoneStepMs = 200;
// The restart waits this many steps (15 s) for the edge to go; a stop that takes longer (a hung
// edge, a signal tool or taskkill that ran into its own time limit) ends the restart there.
constexpr int kEdgeGoneSteps = 75;
constexpr int kSettleAfterStopMs = 1000;

// The restart is given up while an edge still runs: the window shows it running again, without
// the busy indicator, so that the start button can stop it.
void giveUpRestart(AppState& app, MainWindowPort& window) {
    window.setEnabled(Control::开始按钮, true);
    setRunState(window, app, true);
    window.setText(Control::运行状态标签, texts::kStatusBackground);
}

}  // namespace

void saveExtraParams(AppState& app, const ExtraParamsServices& services) {
    MainWindowPort& window = services.window;
    if (app.restartRunning) {
        // A save during a restart's wait would nest a second restart inside the first, whose
        // connect would then follow the user's next stop.
        window.showTip(texts::kStatusRestarting, true);
        return;
    }
    const std::string text = cleanBlankLines(services.boxText());
    services.setBoxText(text);
    if (std::count(text.begin(), text.end(), '\n') > 0) {
        window.showTip(texts::kExtraParamsOneLine, false);
        return;
    }
    if (const WriteResult written = services.settings.writeSetting(kExtraParamsSetting.name, text);
        !written) {
        // The old options stay in use and in the registry; the window stays open with the text.
        services.showMessage(saveFailedMessage(written.reason));
        return;
    }
    app.extraParams.set(text);
    services.closeWindow();
    if (window.startButtonTag() == "0") {
        return;
    }
    window.setText(Control::运行状态标签, texts::kStatusRestarting);
    // 加载图标 stays for the whole restart, also between the stop's end and the connect's start.
    window.showBusy(true);
    window.setEnabled(Control::开始按钮, false);
    app.restartRunning = true;
    // However the restart ends, its 加载图标 goes and another save may restart again.
    struct RestartEnds {
        AppState& app;
        MainWindowPort& window;
        ~RestartEnds() {
            app.restartRunning = false;
            window.showBusy(false);
        }
    } restartEnds{app, window};
    services.startStop(app.edgeRuns.currentNumber());
    for (int step = 0; services.edgeRunning(); ++step) {
        if (step == kEdgeGoneSteps) {
            giveUpRestart(app, window);
            return;
        }
        if (!services.waitPumping(kEdgeGoneStepMs)) {
            return;  // the program is ending
        }
    }
    if (services.waitPumping(kSettleAfterStopMs)) {
        services.startConnect();
    }
}

}  // namespace vextral
