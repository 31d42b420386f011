/*
 * Carries out the window's own clicks through MainWindowPort and the settings, without calling
 * Windows directly. The checkbox handlers read the state that the click has already set and store
 * it as "yes" or "no". Picking a server updates both the saved setting and the selection shared
 * through AppState.
 */
#include "main_window/main_window_handlers.h"

#include <string>

#include "core/app_state.h"
#include "main_window_port/main_window_texts.h"
#include "settings/settings_store.h"

namespace vextral {

void onDhcpClicked(MainWindowPort& window, SettingsStore& settings) {
    if (window.isChecked(Control::DHCP选择框)) {
        settings.writeSetting(kAutoIpSetting.name, "yes");
        window.setText(Control::虚拟IP, texts::kWaitingForAddress);
    } else {
        // The DHCP branch overwrites the box but not the fixed-address setting, so the address can
        // be read back from there.
        window.setText(Control::虚拟IP,
                       settings.readSetting(kFixedIpSetting.name, texts::kDefaultFixedIp));
        settings.writeSetting(kAutoIpSetting.name, "no");
    }
}

void onForceRelayClicked(MainWindowPort& window, SettingsStore& settings) {
    if (window.isChecked(Control::强制中转)) {
        window.showTip(texts::kForceRelayTip, true);
        // The setting is the reverse of the box: checked stores "no", unchecked "yes".
        settings.writeSetting(kP2pSetting.name, "no");
    } else {
        settings.writeSetting(kP2pSetting.name, "yes");
    }
}

void onServerPicked(AppState& app, SettingsStore& settings, int position,
                    std::string_view itemText) {
    // A copy, so that the bounds check and the lookup below see the same list. A position of -1,
    // the combo box's answer for no selection, is turned away by the check.
    const std::vector<std::string> servers = app.serverList.get();
    if (position < 0 || static_cast<std::size_t>(position) >= servers.size()) {
        return;
    }
    settings.writeSetting(kLastServerSetting.name, itemText);
    app.selectedServer.set(servers[static_cast<std::size_t>(position)]);
}

void onCopyClicked(MainWindowPort& window, Control source,
                   const std::function<bool(std::string_view)>& putOnClipboard) {
    if (putOnClipboard(window.text(source))) {
        window.showTip(texts::kCopiedTip, true);
    }
}

void onMinimized(AppState& app, MainWindowPort& window) {
    window.closeSideWindows();
    window.setVisible(Control::MainWindow, false);
    app.minimizeNoticeCount += 1;
    if (app.minimizeNoticeCount == 1) {
        window.showNotice(texts::kMinimizedNotice);
    }
}

}  // namespace vextral
