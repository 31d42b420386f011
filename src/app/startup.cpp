#include "app/startup.h"

#include <mutex>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/held_process.h"
#include "core/random_text.h"
#include "main_window/autostart.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_state.h"
#include "main_window_port/run_status_texts.h"
#include "settings/settings_store.h"

namespace vextral {

std::string generateGroupName() {
    return std::string(texts::kGroupNamePrefix) + randomText(8, kRandomDigits | kRandomLowerCase);
}

void restoreSettingsIntoForm(AppState& app, MainWindowPort& window, const SettingsStore& settings) {
    // Read in one go: this runs before the window first shows.
    const Setting restored[] = {kExtraParamsSetting, kGroupNameSetting, kP2pSetting,
                                kFixedIpSetting, kAutoIpSetting};
    const std::vector<std::string> values = settings.readAll(restored);
    const std::string& extraParams = values[0];
    std::string groupName = values[1];
    const std::string& p2p = values[2];
    const std::string& fixedIp = values[3];
    const std::string& autoIp = values[4];

    app.extraParams.set(extraParams);

    // A generated name is only shown; a connect request stores it.
    if (groupName.empty()) {
        groupName = generateGroupName();
    }
    window.setText(Control::组名称, groupName);

    if (p2p == "no") {
        window.setChecked(Control::强制中转, true);
    }

    if (fixedIp.empty()) {
        window.setChecked(Control::DHCP选择框, true);
    } else if (autoIp == "yes") {
        window.setChecked(Control::DHCP选择框, true);
    } else {
        window.setChecked(Control::DHCP选择框, false);
        window.setText(Control::虚拟IP, fixedIp);
    }
}

void adoptEdgeLeftRunning(AppState& app, const StartupServices& services) {
    MainWindowPort& window = services.window;
    // Under jobLock, which a connect holds from its adapter check (whose help run bears the
    // edge's name) until its run has begun: a run the user has begun meanwhile is never taken
    // for one left running.
    const std::lock_guard lock(app.jobLock);
    if (app.edgeRuns.current()) {
        return;
    }
    // An edge an earlier launcher left running becomes the current run; an edge of that name
    // from anywhere else is none of the launcher's business.
    std::shared_ptr<HeldProcess> edge = services.findOwnEdge();
    if (!edge) {
        return;
    }
    const HeldProcess* const found = edge.get();
    const std::shared_ptr<const EdgeRun> run =
        app.edgeRuns.adopt(std::move(edge), app.extraParams.get(), 0, window.text(Control::组名称),
                           services.settings.read(kManagementPasswordSetting));
    if (!run || run->process.get() != found) {
        return;  // the status watch adopted it first
    }
    app.edgePid = run->process->processId();
    window.setTrayImage(TrayImage::Running);
    setRunState(window, app, true);
    window.setText(Control::运行状态标签, texts::kStatusBackground);
}

void runStartup(AppState& app, const StartupServices& services) {
    MainWindowPort& window = services.window;
    window.setText(Control::MainWindow, texts::kProductName);
    window.setText(Control::版本标签, texts::kVersionCaption);
    if (services.readAutostartState()) {
        window.setText(Control::开机自启, kAutostartCaptionOn);
    }
    services.terminateOtherInstances();

    adoptEdgeLeftRunning(app, services);

    if (const std::string_view failure = services.prepareCompanions(); !failure.empty()) {
        services.endLauncher(failure);
        return;
    }

    window.setStatusTimerPeriod(1000);
    app.startupDone = true;
    app.startupJobsDone.fetch_add(1);
}

}  // namespace vextral
