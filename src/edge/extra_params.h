#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vextral {

struct AppState;
class MainWindowPort;
class SettingsStore;

// What saving the extra options works with (UI thread).
struct ExtraParamsServices {
    MainWindowPort& window;
    SettingsStore& settings;
    // The text of 附加参数框, and putting a text into it.
    std::function<std::string()> boxText;
    std::function<void(std::string_view text)> setBoxText;
    std::function<void()> closeWindow;
    // A message box over the window, with the exclamation icon.
    std::function<void(std::string_view text)> showMessage;
    // The restart: starts the stop sequence for the run of this number, resp. a connect request,
    // on a thread of its own (each shows 加载图标 while it runs).
    std::function<void(std::uint64_t runNumber)> startStop;
    std::function<void()> startConnect;
    // A process named like the edge runs.
    std::function<bool()> edgeRunning;
    // Waits while the UI thread keeps serving its windows; false when a quit message ended the
    // wait early (the program is ending).
    std::function<bool(int milliseconds)> waitPumping;
};

// 图片框3 of ExtraParamsWindow: the box's text is cleaned of blank lines and put back; one line
// (or none) is stored as "Param" and becomes extraParams, the window closes, and a running edge
// is restarted with it: "正在重启……", the stop sequence, a wait until no edge is left and one
// second more, then a connect request. Two lines or more: a tip, nothing stored, the window stays.
// A write that fails: "保存失败：" and the system's reason in a message box, extraParams and the
// window stay as they were, nothing is restarted. The wait for the edge to go ends after 15 s
// with the restart given up (the window shows the edge still running, see the .cpp), and at once
// when the program is ending. tipPoint must be recorded before.
void saveExtraParams(AppState& app, const ExtraParamsServices& services);

}  // namespace vextral
