#pragma once

#include <functional>
#include <string_view>

#include "main_window_port/main_window_port.h"

namespace vextral {

struct AppState;
class SettingsStore;

// The main window's own click handlers, run on the UI thread. The Windows side records tipPoint
// before calling those that may show a tip.

// DHCP选择框 clicked (its new state is already set).
void onDhcpClicked(MainWindowPort& window, SettingsStore& settings);
// 强制中转 clicked (its new state is already set).
void onForceRelayClicked(MainWindowPort& window, SettingsStore& settings);
// 服务器框 item chosen: position counts from 0; a position outside serverList changes nothing.
void onServerPicked(AppState& app, SettingsStore& settings, int position,
                    std::string_view itemText);
// 图片框1 (group name) or 图片框2 (virtual IP) clicked: the source control's text to the
// clipboard, and a tip when that worked.
void onCopyClicked(MainWindowPort& window, Control source,
                   const std::function<bool(std::string_view)>& putOnClipboard);
// The window became minimised: side windows close, the window hides, and the first time in this
// run a notice says where it went.
void onMinimized(AppState& app, MainWindowPort& window);

}  // namespace vextral
