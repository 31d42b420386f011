/*
 * The three public functions share setInputsAndButton, which keeps the inputs and the start button
 * in opposite states; setRunState adds the status and log changes.
 */
#include "main_window_port/run_state.h"

#include "core/app_state.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/run_status_texts.h"

namespace vextral {

namespace {

void setInputsAndButton(MainWindowPort& window, bool running) {
    for (Control input : {Control::组名称, Control::虚拟IP, Control::服务器框, Control::图片框3}) {
        window.setEnabled(input, !running);
    }
    window.setStartButtonLook(running);
}

}  // namespace

void setIdleControls(MainWindowPort& window) {
    setInputsAndButton(window, false);
}

void setRunningControls(MainWindowPort& window) {
    setInputsAndButton(window, true);
}

void setRunState(MainWindowPort& window, AppState& app, bool running) {
    setInputsAndButton(window, running);
    // Only going idle resets these. A start leaves the status caption and the log as they are.
    if (!running) {
        window.setText(Control::运行状态标签, texts::kStatusIdle);
        app.clearLog();
    }
}

}  // namespace vextral
