// The main window as the jobs see it: every call runs on the UI thread, in the order made.
#include <algorithm>

#include "core/app_state.h"
#include "main_window/main_menu_win.h"
#include "main_window/main_window_win.h"
#include "main_window_port/main_window_texts.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "tray/tray_icons.h"
#include "window_kit/message_box_win.h"
#include "window_kit/web_page_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {

// Runs the call at once when already on the UI thread, which also lets one port method use
// another, as showBusy does with setVisible. From another thread the call is queued and the window
// is woken with kRunQueuedCalls. The caller waits for it, which is why the lambdas below may
// capture locals by reference.
void MainWindow::onUiThread(const std::function<void()>& call) const {
    if (GetCurrentThreadId() == uiThread_) {
        call();
        return;
    }
    queuedCalls_.runAndWait(call, [this] {
        HWND window = handle();
        // That SendMessageW returned is not enough, since it also returns when the window is gone;
        // only the reply kQueuedCallsRun from onMessage shows that the queue was run.
        return window && SendMessageW(window, kRunQueuedCalls, 0, 0) == kQueuedCallsRun;
    });
}

std::string MainWindow::text(Control which) const {
    std::string result;
    onUiThread([&] {
        // 开机自启 is an item of the popup menu, not a child window, so its text is read from the
        // menu.
        if (which == Control::开机自启) {
            result = menuItemText(mainMenu_.get(), menu::kAutostart);
            return;
        }
        result = windowText(control(which));
    });
    return result;
}

void MainWindow::setText(Control which, std::string_view text) {
    // Converted on the calling thread, so the UI thread only has to set the finished text.
    const std::wstring wide = toWide(text);
    onUiThread([&] {
        if (which == Control::开机自启) {
            setMenuItemText(mainMenu_.get(), menu::kAutostart, wide);
        } else {
            SetWindowTextW(control(which), wide.c_str());
        }
    });
}

bool MainWindow::isChecked(Control which) const {
    bool checked = false;
    onUiThread([&] { checked = SendMessageW(control(which), BM_GETCHECK, 0, 0) == BST_CHECKED; });
    return checked;
}

void MainWindow::setChecked(Control which, bool checked) {
    onUiThread([&] {
        SendMessageW(control(which), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    });
}

void MainWindow::setEnabled(Control which, bool enabled) {
    onUiThread([&] { EnableWindow(control(which), enabled ? TRUE : FALSE); });
}

void MainWindow::setVisible(Control which, bool visible) {
    onUiThread([&] {
        if (which == Control::加载图标) {
            // The timer drives the animation and runs only while the icon is shown; each tick
            // moves it one frame on in onTimer.
            if (visible) {
                SetTimer(handle(), kBusyTimer, kBusyFrameMs, nullptr);
            } else {
                KillTimer(handle(), kBusyTimer);
            }
        }
        // A tip shown with autoHide false may still be open, so it is hidden along with the
        // window.
        if (which == Control::MainWindow && !visible) {
            tip_.hide();
        }
        ShowWindow(control(which), visible ? SW_SHOW : SW_HIDE);
    });
}

void MainWindow::showBusy(bool busy) {
    onUiThread([&] {
        // An end without its start cannot take the icon from a job that still runs.
        const int before = busyJobs_;
        busyJobs_ = busy ? busyJobs_ + 1 : std::max(busyJobs_ - 1, 0);
        // Only a change between zero and above zero touches the icon. Two overlapping jobs count
        // 1, 2, 1, 0: the icon appears at the first 1 and goes at 0, and the steps between leave
        // it alone.
        if ((before > 0) != (busyJobs_ > 0)) {
            setVisible(Control::加载图标, busyJobs_ > 0);
        }
    });
}

std::string MainWindow::startButtonTag() const {
    bool running = false;
    onUiThread([&] { running = running_; });
    return running ? "1" : "0";
}

// Sets the flag and asks for a repaint; drawItem then picks the picture from running_. No erase is
// requested because drawItem fills the background itself.
void MainWindow::setStartButtonLook(bool running) {
    onUiThread([&] {
        running_ = running;
        InvalidateRect(control(Control::开始按钮), nullptr, FALSE);
    });
}

void MainWindow::showTip(std::string_view text, bool autoHide) {
    onUiThread([&] {
        // The point comes from app_, so recordTipPoint has to run before the work that may lead
        // here.
        const ScreenPoint at = app_.tipPoint.get();
        tip_.show(text, POINT{at.x, at.y}, autoHide);
    });
}

void MainWindow::showNotice(std::string_view text) {
    onUiThread([&] {
        if (app_.tray) {
            app_.tray->showBalloon(texts::kProductName, text, TrayIcon::kBalloonNoIcon);
        }
    });
}

void MainWindow::setTrayImage(TrayImage image) {
    onUiThread([&] {
        if (app_.tray) {
            app_.tray->setIcon(image == TrayImage::Running ? runningTrayIcon() : idleTrayIcon());
        }
    });
}

void MainWindow::clearServerItems() {
    onUiThread([&] { SendMessageW(control(Control::服务器框), CB_RESETCONTENT, 0, 0); });
}

int MainWindow::addServerItem(std::string_view text) {
    const std::wstring wide = toWide(text);
    int position = -1;
    onUiThread([&] {
        // The box is created without CBS_SORT, so items are appended in the order of the calls.
        // onServerPicked uses the position as an index into serverList, so the two must keep the
        // same order.
        const LRESULT added = SendMessageW(control(Control::服务器框), CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(wide.c_str()));
        // Failure codes such as CB_ERR and CB_ERRSPACE are negative and all become -1.
        position = added < 0 ? -1 : static_cast<int>(added);
    });
    return position;
}

int MainWindow::selectServerItemByPrefix(std::string_view prefix) {
    const std::wstring wide = toWide(prefix);
    int position = -1;
    onUiThread([&] {
        // Starting at -1 searches the whole list from the top for an item that begins with the
        // prefix, ignoring case, and selects it.
        const LRESULT found =
            SendMessageW(control(Control::服务器框), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(wide.c_str()));
        position = found == CB_ERR ? -1 : static_cast<int>(found);
    });
    return position;
}

void MainWindow::selectServerItem(int position) {
    onUiThread([&] {
        // Setting the selection this way sends no CBN_SELCHANGE, so onServerSelected does not run
        // and nothing is saved. A position of -1 clears the selection.
        SendMessageW(control(Control::服务器框), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    });
}

void MainWindow::setStatusTimerPeriod(int milliseconds) {
    // SetTimer with an id already in use replaces that timer, so there is still one status timer
    // and its new period counts from now.
    onUiThread([&] { SetTimer(handle(), kStatusTimer, static_cast<UINT>(milliseconds), nullptr); });
}

void MainWindow::closeSideWindows() {
    onUiThread([&] {
        // Covers the windows registered with closeOnMinimize; they are closed but stay registered
        // for the next time.
        for (SideWindow* side : closedOnMinimize_) {
            side->destroy();
        }
    });
}

int MainWindow::showMessageBox(std::string_view caption, std::string_view text, UINT style) {
    int chosen = 0;
    // A job that calls this from its own thread is held up until the user has answered.
    onUiThread([&] { chosen = messageBox(handle(), caption, text, style); });
    return chosen;
}

void MainWindow::openWebPage(std::string_view url) {
    // The qualifier selects the free function; without it the name would find this method instead.
    onUiThread([&] { vextral::openWebPage(handle(), url); });
}

}  // namespace vextral
