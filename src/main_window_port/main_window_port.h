#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The main window's controls as the code addresses them (form names). `MainWindow` stands for the
// window itself (its caption, its visibility); `开机自启` is the autostart item of the tray menu.
enum class Control {
    MainWindow,
    标签3,
    图片框5,
    图片框3,
    服务器框,
    标签1,
    图片框4,
    组名称,
    图片框1,
    标签2,
    DHCP选择框,
    虚拟IP,
    图片框2,
    强制中转,
    图片框6,
    开始按钮,
    版本标签,
    运行状态标签,
    加载图标,
    开机自启,
};

enum class TrayImage { Idle, Running };

// The main window as the jobs see it. The Windows implementation may be called from any thread:
// each call runs on the UI thread, in the order made, and returns when it has run there.
class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    virtual std::string text(Control control) const = 0;
    virtual void setText(Control control, std::string_view text) = 0;
    virtual bool isChecked(Control control) const = 0;
    virtual void setChecked(Control control, bool checked) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    // For Control::MainWindow: shown or made invisible (its minimised state is kept).
    virtual void setVisible(Control control, bool visible) = 0;
    // 加载图标 turns while any job that shows it runs (the peer query, a connect, a stop, a
    // restart): true as one starts, false as it ends, each true matched by one false. It hides
    // when the last one has ended, so a job that ends first does not hide it for one still running.
    virtual void showBusy(bool busy) = 0;

    // The tag of 开始按钮: "1" while running, "0" while idle.
    virtual std::string startButtonTag() const = 0;
    // Sets the tag and the button's normal and hot pictures (orange stop or green start).
    virtual void setStartButtonLook(bool running) = 0;

    // A balloon of the tip control at AppState::tipPoint.
    virtual void showTip(std::string_view text, bool autoHide) = 0;
    // A balloon of the notification-area icon titled "Vextral"; the empty text removes one.
    virtual void showNotice(std::string_view text) = 0;
    virtual void setTrayImage(TrayImage image) = 0;

    // The items of 服务器框. Adding gives the new item's position.
    virtual void clearServerItems() = 0;
    virtual int addServerItem(std::string_view text) = 0;
    // Selects the first item that begins with `prefix`, ignoring the case of ASCII letters (the
    // box's own search); gives the position selected, or -1 when no item begins so.
    virtual int selectServerItemByPrefix(std::string_view prefix) = 0;
    virtual void selectServerItem(int position) = 0;

    // Period of the status watch timer 运行状态时钟.
    virtual void setStatusTimerPeriod(int milliseconds) = 0;
    // Closes the side windows that are open (log, peers, custom servers).
    virtual void closeSideWindows() = 0;
};

}  // namespace vextral
