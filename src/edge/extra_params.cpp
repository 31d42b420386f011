#include "edge/extra_params.h"

#include <algorithm>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "settings/settings_store.h"
#include "text/clean_blank_lines.h"
#include "ui/main_window_port.h"

namespace vextral {
namespace {

constexpr int kEdgeGoneStepMs = 200;
constexpr int kSettleAfterStopMs = 1000;

}  // namespace

void saveExtraParams(AppState& app, const ExtraParamsServices& services) {
    MainWindowPort& window = services.window;
    const std::string text = cleanBlankLines(services.boxText());
    services.setBoxText(text);
    if (std::count(text.begin(), text.end(), '\n') > 0) {
        window.showTip(texts::kExtraParamsOneLine, false);
        return;
    }
    services.settings.writeSetting("Param", text);
    app.extraParams.set(text);
    services.closeWindow();
    if (window.startButtonTag() == "0") {
        return;
    }
    window.setText(Control::运行状态标签, texts::kStatusRestarting);
    // 加载图标 stays for the whole restart, also between the stop's end and the connect's start.
    window.showBusy(true);
    window.setEnabled(Control::开始按钮, false);
    services.startStop();
    while (services.edgeRunning()) {
        services.waitPumping(kEdgeGoneStepMs);
    }
    services.waitPumping(kSettleAfterStopMs);
    services.startConnect();
    window.showBusy(false);
}

}  // namespace vextral
