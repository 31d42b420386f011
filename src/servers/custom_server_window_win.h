#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "window_kit/side_window_win.h"

namespace vextral {

class SettingsStore;

// The custom server editor beside the main window: one server "host:port" per line of
// 自定义服务器编辑框, filled from "ServerCustom" whenever it opens; a press on 图片框3 checks and
// stores the list, starts a reload of the server list and closes the window; a bad line or a
// write that failed is said in a message box and the window stays open. Closing it any other way
// drops unsaved edits. UI thread only.
class CustomServerWindow final : public SideWindow {
  public:
    static constexpr wchar_t kClassName[] = L"VextralCustomServerWindow";

    // reloadServerList starts a server-list load after a save; it must not wait for the load.
    CustomServerWindow(SettingsStore& settings, std::function<void()> reloadServerList);
    ~CustomServerWindow() override;

    bool create(HWND owner) override;

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOutForm(); }

  private:
    static std::vector<FormControl> form();
    void fillCustomServers();
    void saveCustomServers();
    HWND editBox() const;

    SettingsStore& settings_;
    std::function<void()> reloadServerList_;
};

}  // namespace vextral
