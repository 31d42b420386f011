/*
 * Creates the main window and its controls, fits and paints them, and turns window messages into
 * handler calls and hooks. The thread that calls create() becomes the UI thread, and onMessage
 * also runs the calls that other threads queue. Simple clicks go straight to the handlers in
 * main_window_handlers, while larger jobs go out through hooks, which may be unset. Painting
 * follows the state kept here: running_, startButtonHot_ and busyFrame_ choose the picture, and
 * code that changes one of them also invalidates its control.
 */
#include "main_window/main_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "core/app_state.h"
#include "main_window/main_menu_win.h"
#include "main_window/main_window_form.h"
#include "main_window/main_window_handlers.h"
#include "main_window_port/main_window_texts.h"
#include "res/resource_ids.h"
#include "text/wide_text_win.h"
#include "window_kit/clipboard_win.h"
#include "window_kit/dpi_scale.h"
#include "window_kit/window_dpi_win.h"

namespace vextral {
namespace {

// The height of 服务器框's drop-down list at 96 DPI.
constexpr int kComboListHeight = 200;

}  // namespace

// The tray keeper gets one callback that tries once to add the icon and one that starts or stops
// the retry timer. Both ask for handle() when they are called, not now, because the window does
// not exist before create().
MainWindow::MainWindow(AppState& app, SettingsStore& settings)
    : app_(app),
      settings_(settings),
      trayKeeper_([this] { return addTrayIconOnce(); },
                  [this](bool retrying) {
                      if (retrying) {
                          SetTimer(handle(), kTrayRetryTimer, kTrayRetryMs, nullptr);
                      } else {
                          KillTimer(handle(), kTrayRetryTimer);
                      }
                  }),
      startIdle_(VEXTRAL_PNG_START_IDLE),
      startIdleHot_(VEXTRAL_PNG_START_IDLE_HOT),
      startRunning_(VEXTRAL_PNG_START_RUNNING),
      startRunningHot_(VEXTRAL_PNG_START_RUNNING_HOT),
      busyFrames_(VEXTRAL_PNG_BUSY_FRAMES, 16) {}

MainWindow::~MainWindow() {
    // The window goes first, while the members that onMessage and onDestroyed use are still alive.
    destroy();
}

bool MainWindow::create() {
    // Recorded before the window exists, because messages already arrive during creation and
    // onUiThread compares against this id.
    uiThread_ = GetCurrentThreadId();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring caption = toWide(texts::kProductName);
    // The window's own DPI is not known yet, so the icon is chosen for the system's. The size is
    // kept so that fitContentsToDpi can tell whether another one is needed.
    smallIconShownSize_ = smallIconSize(systemDpi());
    // Without WS_THICKFRAME and WS_MAXIMIZEBOX the user cannot resize the window, which suits a
    // form with fixed places. WS_CLIPCHILDREN keeps the window's background from being painted
    // over the controls.
    if (!createWindow(kClassName, 0, caption.c_str(),
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                      kMainWindowX, kMainWindowY, kMainWindowWidth, kMainWindowHeight, nullptr,
                      LoadIconW(instance, MAKEINTRESOURCEW(VEXTRAL_ICON_PROGRAM)),
                      // The class keeps its small icon for the life of the process.
                      loadProgramIcon(VEXTRAL_ICON_PROGRAM, smallIconShownSize_).release())) {
        return false;
    }
    // text() and setText() reach 开机自启 through this menu, so it must exist before either is asked
    // for that item.
    mainMenu_.reset(buildMainMenu());
    if (!createControls()) {
        return false;
    }
    tip_.create(handle());
    // Touches the controls, their pictures and the tip, so it has to follow the creation of all
    // three.
    fitContentsToDpi();
    allowShellMessages();
    // This first period holds until setStatusTimerPeriod sets another.
    SetTimer(handle(), kStatusTimer, kStatusTimerStartMs, nullptr);
    return true;
}

bool MainWindow::createControls() {
    if (!createForm(form())) {
        return false;
    }
    for (const ControlLayout& layout : mainWindowForm()) {
        if (layout.picture != 0) {
            // Kept by control so that drawItem can find the picture from the control's id. The
            // start button and the busy icon have 0 in the table and use members of their own.
            pictures_.emplace(layout.control, LazyPicture(layout.picture));
        }
        if (layout.kind == ControlKind::Picture) {
            // Raises the picture box above the edit box it lies on; position and size stay as they
            // are.
            SetWindowPos(control(layout.control), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
    // Subclassed to learn when the mouse enters and leaves, which drawing requests do not tell.
    // The object travels as the reference data, and the id 1 must match the one used for removal.
    SetWindowSubclass(control(Control::开始按钮), &MainWindow::startButtonProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));
    return true;
}

// Turns each row of the table into the description that createForm takes. The switch adds the
// window class and styles of the kind to what FormControl starts with.
std::vector<FormControl> MainWindow::form() {
    std::vector<FormControl> form;
    for (const ControlLayout& layout : mainWindowForm()) {
        FormControl control{.id = controlId(layout.control),
                            .x = layout.x,
                            .y = layout.y,
                            .width = layout.width,
                            .height = layout.height,
                            .text = std::string(layout.text),
                            .handCursor = usesHandCursor(layout.control)};
        switch (layout.kind) {
            case ControlKind::Label:
                // Without SS_NOTIFY a static control reports no clicks, and onCommand would not
                // hear of this label.
                control.style |= SS_NOTIFY | SS_LEFT;
                if (layout.height > 16) {
                    control.style |= SS_CENTERIMAGE;  // one line, centred vertically
                }
                break;
            case ControlKind::Picture:
                control.style |= SS_NOTIFY | SS_OWNERDRAW;
                break;
            case ControlKind::Busy:
                // Assigned, not added to, so that nothing of the starting style remains;
                // setVisible shows the icon later.
                control.style = WS_CHILD | SS_OWNERDRAW;  // hidden at start
                break;
            case ControlKind::ComboBox:
                control.windowClass = WC_COMBOBOXW;
                // Created disabled, so servers cannot be picked until setEnabled allows it.
                control.style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_DISABLED;
                // A combo box's height is that of its drop-down list; the field's own is set
                // as the contents are fitted to the DPI.
                control.height = kComboListHeight;
                break;
            case ControlKind::Edit:
                control.windowClass = WC_EDITW;
                // WS_CLIPSIBLINGS stops the edit box from painting over the glyph that lies on top
                // of it.
                control.style |= WS_TABSTOP | ES_AUTOHSCROLL | WS_CLIPSIBLINGS;
                control.extendedStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CheckBox:
                control.windowClass = WC_BUTTONW;
                control.style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case ControlKind::PictureButton:
                control.windowClass = WC_BUTTONW;
                control.style |= WS_TABSTOP | BS_OWNERDRAW;
                break;
        }
        form.push_back(std::move(control));
    }
    return form;
}

void MainWindow::fitContentsToDpi() {
    // The combo box's field grows with its item height plus a frame whose size differs between
    // systems: measure it with a probe height, then set the height that gives the form's 27.
    HWND servers = control(Control::服务器框);
    const int probeHeight = scaled(16);
    // Item -1 stands for the field itself, not for the entries of the list.
    SendMessageW(servers, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), probeHeight);
    RECT field{};
    GetWindowRect(servers, &field);
    // If at 96 DPI the probe of 16 gives a field 22 high, the frame takes 6. The height becomes 16
    // + 27 - 22 = 21, and the field 21 + 6 = 27. The lower bound of scaled(8) keeps the height
    // positive should the frame measure very large.
    SendMessageW(
        servers, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
        std::max(probeHeight + scaled(27) - static_cast<int>(field.bottom - field.top), scaled(8)));

    // Leave room for the copy glyphs inside the edit boxes.
    for (Control edit : {Control::组名称, Control::虚拟IP}) {
        // The glyph begins 20 before the box's right edge (206 - 186), so a right margin of 22
        // keeps the text clear of it.
        SendMessageW(control(edit), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     MAKELPARAM(scaled(2), scaled(22)));
    }

    // The pictures drawn from the 1x or the 2x images, at the window's DPI.
    const int pictureScale = pictureScaleForDpi(dpi());
    for (auto& [which, picture] : pictures_) {
        picture.setScale(pictureScale);
    }
    // These five are not in pictures_, so the loop above does not reach them.
    for (LazyPicture* picture :
         {&startIdle_, &startIdleHot_, &startRunning_, &startRunningHot_, &busyFrames_}) {
        picture->setScale(pictureScale);
    }
    // The class's small icon serves while the window's DPI asks for its size.
    if (const int size = smallIconSize(dpi()); size != smallIconShownSize_) {
        smallIcon_ = loadProgramIcon(VEXTRAL_ICON_PROGRAM, size);
        // WM_SETICON does not take over the icon, so smallIcon_ has to hold it for as long as the
        // window shows it.
        SendMessageW(handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
        smallIconShownSize_ = size;
    }
    tip_.setDpi(dpi());
    InvalidateRect(handle(), nullptr, TRUE);
}

void MainWindow::onDpiChanged() {
    // Places the controls first and fits their contents afterwards, the same order as in create().
    layOutForm();
    fitContentsToDpi();
}

HWND MainWindow::control(Control which) const {
    return which == Control::MainWindow ? handle() : formControl(controlId(which));
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kRunQueuedCalls:
            // Reached through SendMessageW from onUiThread on another thread; the value returned
            // tells that thread its wake-up worked.
            queuedCalls_.runQueued();
            return kQueuedCallsRun;
        case kAddTrayIcon:
            // The message was posted, so the icon may have been added in the meantime.
            if (!trayKeeper_.iconShown()) {
                addTrayIcon();
            }
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DRAWITEM:
            drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_TIMER:
            onTimer(wParam);
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                tip_.hide();
                onMinimized(app_, *this);
            }
            // Leaves the switch instead of returning, so the default procedure sees the size
            // change as well.
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC && hooks.resumedFromSleep) {
                hooks.resumedFromSleep();
            }
            return TRUE;
        case WM_QUERYENDSESSION:
            // Agrees but does nothing yet: another program can still refuse, and WM_ENDSESSION
            // then arrives with wParam FALSE.
            return TRUE;
        case WM_ENDSESSION:
            // Any program can send this message; only a session that really ends (the system
            // says so) ends the edge's run.
            if (wParam != FALSE && GetSystemMetrics(SM_SHUTTINGDOWN) != 0 && hooks.sessionEnding) {
                hooks.sessionEnding();
            }
            return 0;
        case WM_CLOSE:
            // Closing only hides the window to the notification area; "退出" ends the program.
            ShowWindow(handle(), SW_MINIMIZE);
            ShowWindow(handle(), SW_HIDE);
            return 0;
    }
    return defaultProcedure(message, wParam, lParam);
}

void MainWindow::onDestroyed() {
    // The queue is closed before the quit message ends the loop, since nothing would run a queued
    // call after that.
    queuedCalls_.close();
    PostQuitMessage(0);
}

void MainWindow::onTimer(UINT_PTR timer) {
    switch (timer) {
        case kStatusTimer:
            if (hooks.statusTick) {
                hooks.statusTick();
            }
            break;
        case kBusyTimer:
            // Simply counts up; drawItem passes the number on to busyFrames_.
            busyFrame_ += 1;
            InvalidateRect(control(Control::加载图标), nullptr, TRUE);
            break;
        case BalloonTip::kTimerId:
            tip_.onTimer();
            break;
        case kPollTimer:
            // The poll is called once a tick until it returns true. Then the timer stops and the
            // function is dropped together with whatever it captured; an empty poll_ stops the
            // timer too.
            if (!poll_ || poll_()) {
                KillTimer(handle(), kPollTimer);
                poll_ = nullptr;
            }
            break;
        case kTrayRetryTimer:
            trayKeeper_.onRetryTick();
            break;
    }
}

void MainWindow::onCommand(int id, int code, HWND child) {
    // Menu commands come without a child window. They leave here, so an id such as 40005 is not
    // taken for a control below.
    if (!child) {
        if (hooks.menuCommand) {
            hooks.menuCommand(static_cast<unsigned>(id));
        }
        return;
    }
    // Undoes controlId: id 103 gives the control with the value 3.
    const auto which = static_cast<Control>(id - kFirstControlId);
    const auto call = [](const std::function<void()>& hook) {
        // Hooks are optional, and calling an empty std::function would throw.
        if (hook) {
            hook();
        }
    };
    // Codes are only unique within a control class: STN_DBLCLK and CBN_SELCHANGE are both 1. That
    // is why this test and the next one also name the control.
    if (code == STN_DBLCLK && which == Control::标签3) {
        call(hooks.resetRequested);
        return;
    }
    if (code == CBN_SELCHANGE && which == Control::服务器框) {
        onServerSelected(child);
        return;
    }
    if (code != BN_CLICKED) {  // also STN_CLICKED, the same code
        return;
    }
    switch (which) {
        case Control::开始按钮:
            onStartClicked();
            break;
        case Control::DHCP选择框:
            onDhcpClicked(*this, settings_);
            break;
        case Control::强制中转:
            // Has to come before the handler, which may show its tip at once.
            recordTipPoint();
            onForceRelayClicked(*this, settings_);
            break;
        case Control::图片框1:
        case Control::图片框2:
            recordTipPoint();
            onCopyClicked(*this, which == Control::图片框1 ? Control::组名称 : Control::虚拟IP,
                          [this](std::string_view text) { return putOnClipboard(handle(), text); });
            break;
        case Control::标签1:
            recordTipPoint();
            // The help tips pass autoHide false, unlike the confirmations for copying and forced
            // relay.
            showTip(texts::kGroupHelpTip, false);
            break;
        case Control::标签2:
            recordTipPoint();
            showTip(texts::kVirtualIpHelpTip, false);
            break;
        case Control::图片框3:
            recordTipPoint();
            call(hooks.reloadServersClicked);
            break;
        case Control::图片框4:
            recordTipPoint();
            call(hooks.peersClicked);
            break;
        case Control::图片框5:
            call(hooks.customServersClicked);
            break;
        case Control::图片框6:
            call(hooks.extraParamsClicked);
            break;
        case Control::版本标签:
            call(hooks.versionClicked);
            break;
        case Control::运行状态标签:
            call(hooks.statusClicked);
            break;
        default:
            break;
    }
}

void MainWindow::onServerSelected(HWND box) {
    const auto position = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    std::wstring item;
    // With nothing selected the position is -1; the item then stays empty and onServerPicked
    // ignores the call.
    if (position >= 0) {
        const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
        if (length == CB_ERR) {
            return;  // the item went meanwhile
        }
        // The length leaves out the terminating null, but CB_GETLBTEXT writes it, hence one
        // element more.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(position),
                     reinterpret_cast<LPARAM>(buffer.data()));
        item.assign(buffer.data());
    }
    onServerPicked(app_, settings_, position, fromWide(item));
}

void MainWindow::onStartClicked() {
    // Checked before the button is disabled: without a hook there would be no job to enable it
    // again.
    if (!hooks.startRequested) {
        return;
    }
    recordTipPoint();
    // Taken before the hook runs, so the job is told the state the user saw when clicking.
    const bool running = startButtonTag() == "1";
    // Keeps a second click from asking again while the first is handled; the button stays off
    // until setEnabled turns it on.
    setEnabled(Control::开始按钮, false);
    hooks.startRequested(running);
}

void MainWindow::drawItem(const DRAWITEMSTRUCT& item) {
    const auto which = static_cast<Control>(static_cast<int>(item.CtlID) - kFirstControlId);
    // Filled on each draw, because the start button is invalidated without an erase and would
    // otherwise keep traces of its last picture.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    HICON icon = nullptr;
    int size = scaled(16);
    if (which == Control::开始按钮) {
        size = scaled(48);
        // running_ chooses the pair and startButtonHot_ the picture within it, four in all.
        icon = running_ ? (startButtonHot_ ? startRunningHot_ : startRunning_).frame()
                        : (startButtonHot_ ? startIdleHot_ : startIdle_).frame();
    } else if (which == Control::加载图标) {
        icon = busyFrames_.frame(busyFrame_);
    } else if (auto found = pictures_.find(which); found != pictures_.end()) {
        icon = found->second.frame();
    }
    // A control without a picture shows just the background filled above.
    if (icon) {
        DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon, size, size, 0, nullptr,
                   DI_NORMAL);
    }
}

LRESULT CALLBACK MainWindow::startButtonProc(HWND button, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    // Only the first move after entering does any work. TrackMouseEvent reports a single leave, so
    // it is asked for again on each entry, once WM_MOUSELEAVE has cleared the flag.
    if (message == WM_MOUSEMOVE && !self->startButtonHot_) {
        self->startButtonHot_ = true;
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
        TrackMouseEvent(&track);
        InvalidateRect(button, nullptr, FALSE);
    } else if (message == WM_MOUSELEAVE) {
        self->startButtonHot_ = false;
        InvalidateRect(button, nullptr, FALSE);
    } else if (message == WM_NCDESTROY) {
        // A subclass must be taken off before its window is gone, and this is the last message the
        // button gets.
        RemoveWindowSubclass(button, &MainWindow::startButtonProc, 1);
    }
    // Each message is passed on, so the button still behaves as an ordinary one.
    return DefSubclassProc(button, message, wParam, lParam);
}

void MainWindow::toggleSideWindow(SideWindow& side) {
    // A handle means the side window is open, so the same call closes it.
    if (side.handle()) {
        side.destroy();
        return;
    }
    if (!side.create(handle())) {
        return;
    }
    RECT main{};
    GetWindowRect(handle(), &main);
    // Top edges line up and the side window keeps its own size. At 96 DPI a main window still at
    // its first place ends at 50 + 225 = 275, so the side window starts at 275 plus the gap.
    // Moving it before showing it avoids a visible jump.
    SetWindowPos(side.handle(), nullptr, main.right + scaled(kSideWindowGap), main.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(side.handle(), SW_SHOW);
}

void MainWindow::closeOnMinimize(SideWindow& side) {
    // Stores a plain pointer, so the side window must live for as long as this window can still be
    // minimised.
    closedOnMinimize_.push_back(&side);
}

void MainWindow::pollUntil(int periodMs, std::function<bool()> poll) {
    // There is one slot and one timer, so a new poll takes the place of one that is still running.
    poll_ = std::move(poll);
    SetTimer(handle(), kPollTimer, static_cast<UINT>(periodMs), nullptr);
}

void MainWindow::recordTipPoint() {
    POINT cursor{};
    // Screen coordinates, kept in app_ so that showTip can use them after the mouse has moved on.
    GetCursorPos(&cursor);
    app_.tipPoint.set({cursor.x, cursor.y});
}

}  // namespace vextral
