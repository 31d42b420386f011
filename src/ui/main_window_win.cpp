/*
 * Builds and runs a small fixed-size form: a table of controls becomes child windows, and one
 * window procedure turns their messages into calls to handler functions and hooks. create must
 * come first, on the thread that will pump messages, because it records that thread's id. Reads
 * and writes of controls go through onUiThread, so worker threads may use them while the handles
 * stay with the thread that owns them. Clicks that may lead to a balloon tip first record the
 * cursor position, which showTip reads later. Destroying the window ends the message loop.
 */
#include "ui/main_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "app/app_state.h"
#include "res/resource_ids.h"
#include "settings/settings_store.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "tray/tray_icons.h"
#include "ui/main_menu_win.h"
#include "ui/main_window_handlers.h"
#include "ui/main_window_texts.h"

namespace vextral {
namespace {

constexpr wchar_t kWindowClass[] = L"VextralMainWindow";
// Runs a std::function (lParam) on the UI thread for a caller on another thread.
constexpr UINT kRunOnUiThread = WM_APP + 1;

// Timer ids of this window. They are case labels in the same switch as BalloonTip::kTimerId, so a
// new id must differ from all of them.
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT_PTR kBusyTimer = 2;
constexpr UINT_PTR kPollTimer = 4;
constexpr UINT kStatusTimerStartMs = 2000;
constexpr UINT kBusyFrameMs = 100;

// The form: kind, place and size (client coordinates), first text.
enum class Kind { Label, Picture, ComboBox, Edit, CheckBox, PictureButton, Busy };
// One row of the form. A picture of 0 means no glyph is loaded for the control.
struct ControlLayout {
    Control control;
    Kind kind;
    int x, y, width, height;
    std::string_view text;
    int picture;  // resource id of the glyph for picture boxes
};

// createControls walks the rows from top to bottom, so the order also decides the order in which
// Tab visits the controls.
const ControlLayout kForm[] = {
    {Control::标签3, Kind::Label, 12, 12, 36, 16, texts::kServerCaption, 0},
    {Control::服务器框, Kind::ComboBox, 12, 32, 194, 27, "", 0},
    {Control::标签1, Kind::Label, 12, 63, 60, 16, texts::kGroupCaption, 0},
    {Control::组名称, Kind::Edit, 12, 84, 194, 26, "", 0},
    {Control::标签2, Kind::Label, 12, 115, 60, 16, texts::kVirtualIpCaption, 0},
    {Control::DHCP选择框, Kind::CheckBox, 139, 116, 68, 16, texts::kDhcpCaption, 0},
    {Control::虚拟IP, Kind::Edit, 12, 136, 194, 26, texts::kWaitingForAddress, 0},
    {Control::强制中转, Kind::CheckBox, 12, 166, 68, 16, texts::kForceRelayCaption, 0},
    {Control::开始按钮, Kind::PictureButton, 85, 189, 48, 48, "", 0},
    {Control::版本标签, Kind::Label, -1, 248, 36, 24, "", 0},
    {Control::运行状态标签, Kind::Label, 35, 248, 184, 24, texts::kStatusIdle, 0},
    // Picture boxes after the edit boxes they sit on, so they stay above them.
    {Control::图片框5, Kind::Picture, 52, 12, 16, 16, "", VEXTRAL_PNG_CUSTOM_SERVERS},
    {Control::图片框3, Kind::Picture, 190, 13, 16, 16, "", VEXTRAL_PNG_REFRESH},
    {Control::图片框4, Kind::Picture, 188, 63, 16, 16, "", VEXTRAL_PNG_PEERS},
    {Control::图片框1, Kind::Picture, 186, 89, 16, 16, "", VEXTRAL_PNG_COPY},
    {Control::图片框2, Kind::Picture, 186, 141, 16, 16, "", VEXTRAL_PNG_COPY},
    {Control::图片框6, Kind::Picture, 186, 166, 16, 16, "", VEXTRAL_PNG_EXTRA_PARAMS},
    {Control::加载图标, Kind::Busy, 198, 253, 16, 16, "", 0},
};

// Offset between Control values and child window ids: the value 3 becomes id 103. onCommand and
// drawItem subtract it again, so the three places must agree.
constexpr int kFirstControlId = 100;

int controlId(Control control) {
    return kFirstControlId + static_cast<int>(control);
}

// Controls with the hand cursor: the clickable labels and picture boxes.
bool usesHandCursor(Control control) {
    switch (control) {
        case Control::标签3:
        case Control::标签1:
        case Control::标签2:
        case Control::版本标签:
        case Control::运行状态标签:
        case Control::图片框1:
        case Control::图片框2:
        case Control::图片框3:
        case Control::图片框4:
        case Control::图片框5:
        case Control::图片框6:
            return true;
        default:
            return false;
    }
}

}  // namespace

MainWindow::MainWindow(AppState& app, SettingsStore& settings) : app_(app), settings_(settings) {}

// DestroyWindow sends WM_DESTROY straight into handle, which still works because members outlive
// this body. It must run on the thread that called create, since Windows lets no other thread
// destroy the window. After an earlier WM_DESTROY window_ is null and nothing is left to do.
MainWindow::~MainWindow() {
    if (window_) {
        DestroyWindow(window_);
    }
}

bool MainWindow::create(HINSTANCE instance) {
    // onUiThread compares against this id to choose between a direct call and a message.
    uiThread_ = GetCurrentThreadId();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &MainWindow::windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(VEXTRAL_ICON_PROGRAM));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(VEXTRAL_ICON_PROGRAM), IMAGE_ICON, 16, 16, 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a real brush. drawItem
    // fills with the same colour, so the glyphs blend into the form.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    const std::wstring caption = toWide(texts::kProductName);
    // The style has no sizing border or maximise box because the controls sit at fixed
    // coordinates. The last argument, this, reaches windowProc in WM_NCCREATE.
    window_ =
        CreateWindowExW(0, kWindowClass, caption.c_str(),
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                        50, 50, 225, 302, nullptr, nullptr, instance, this);
    if (!window_) {
        return false;
    }
    mainMenu_.reset(buildMainMenu());
    createControls();
    tip_.create(window_);
    // Ticks that come before hooks.statusTick is set are ignored in handle, so the timer may start
    // before the hooks are filled in.
    SetTimer(window_, kStatusTimer, kStatusTimerStartMs, nullptr);
    return true;
}

void MainWindow::createControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // 9-point SimSun, the usual face of Chinese forms; Wine maps it to an installed CJK font.
    font_.reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, L"SimSun"));

    startIdle_ = iconFromPngResource(VEXTRAL_PNG_START_IDLE);
    startIdleHot_ = iconFromPngResource(VEXTRAL_PNG_START_IDLE_HOT);
    startRunning_ = iconFromPngResource(VEXTRAL_PNG_START_RUNNING);
    startRunningHot_ = iconFromPngResource(VEXTRAL_PNG_START_RUNNING_HOT);
    busyFrames_ = iconsFromPngResource(VEXTRAL_PNG_BUSY_FRAMES, 16);

    for (const ControlLayout& layout : kForm) {
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        int height = layout.height;
        switch (layout.kind) {
            case Kind::Label:
                // Without SS_NOTIFY a static control would not report clicks to its parent, and
                // the labels could not act as buttons.
                style |= SS_NOTIFY | SS_LEFT;
                if (layout.height > 16) {
                    style |= SS_CENTERIMAGE;  // one line, centred vertically
                }
                break;
            case Kind::Picture:
                style |= SS_NOTIFY | SS_OWNERDRAW;
                break;
            case Kind::Busy:
                // Assigned rather than or-ed, which drops WS_VISIBLE. setVisible shows the control
                // later and starts its animation timer.
                style = WS_CHILD | SS_OWNERDRAW;  // hidden at start
                break;
            case Kind::ComboBox:
                windowClass = WC_COMBOBOXW;
                // The list starts disabled and stays so until setEnabled is called for it.
                // CBS_DROPDOWNLIST allows picking only, no typing.
                style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_DISABLED;
                height = 200;  // the drop-down list; the field's own height is set below
                break;
            case Kind::Edit:
                windowClass = WC_EDITW;
                // WS_CLIPSIBLINGS keeps an edit box from painting over the picture box that lies
                // on top of it.
                style |= WS_TABSTOP | ES_AUTOHSCROLL | WS_CLIPSIBLINGS;
                extended = WS_EX_CLIENTEDGE;
                break;
            case Kind::CheckBox:
                windowClass = WC_BUTTONW;
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case Kind::PictureButton:
                windowClass = WC_BUTTONW;
                style |= WS_TABSTOP | BS_OWNERDRAW;
                break;
        }
        const std::wstring text = toWide(layout.text);
        // For a child window the menu argument carries the control id, which comes back in
        // WM_COMMAND and WM_DRAWITEM.
        HWND child = CreateWindowExW(
            extended, windowClass, text.c_str(), style, layout.x, layout.y, layout.width, height,
            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(layout.control))),
            instance, nullptr);
        controls_[layout.control] = child;
        // The controls only borrow the font. It has to outlive them, which holds because the
        // destructor destroys the window before font_ is released.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        if (layout.picture != 0) {
            pictures_[layout.control] = iconFromPngResource(layout.picture);
        }
        // The copy glyphs start at x 186, inside edit boxes that span 12 to 206, so they must be
        // above them to be seen and clicked.
        if (layout.kind == Kind::Picture) {
            SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }

    // The combo box's field grows with its item height plus a frame whose size differs between
    // systems: measure it with a probe height, then set the height that gives the form's 27.
    HWND servers = control(Control::服务器框);
    constexpr int kProbeHeight = 16;
    // An item index of -1 addresses the field itself, not the rows of the drop-down list.
    SendMessageW(servers, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kProbeHeight);
    RECT field{};
    GetWindowRect(servers, &field);
    // Probe height plus wanted height minus measured height. If the probe of 16 gives a field 22
    // high, the frame takes 6, and 16 + 27 - 22 = 21 brings the field to 27. The result never goes
    // below 8.
    SendMessageW(servers, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 std::max(kProbeHeight + 27 - static_cast<int>(field.bottom - field.top), 8));

    // Leave room for the copy glyphs inside the edit boxes.
    for (Control edit : {Control::组名称, Control::虚拟IP}) {
        // Left margin 2, right margin 22. The glyph begins 20 pixels before the edit's right edge,
        // so long text stops short of it.
        SendMessageW(control(edit), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     MAKELPARAM(2, 22));
    }
    SetWindowSubclass(control(Control::开始按钮), &MainWindow::startButtonProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));
}

// Gives null for a Control that has no child window, such as 开机自启, which is a menu item; text and
// setText treat that one separately.
HWND MainWindow::control(Control which) const {
    if (which == Control::MainWindow) {
        return window_;
    }
    auto found = controls_.find(which);
    return found == controls_.end() ? nullptr : found->second;
}

// WM_SETCURSOR supplies a handle while controls_ is keyed by Control, hence the search by value.
// The main window is not in the map, so its own area gives false and keeps the normal arrow.
bool MainWindow::hasHandCursor(HWND child) const {
    for (const auto& [which, handle] : controls_) {
        if (handle == child) {
            return usesHandCursor(which);
        }
    }
    return false;
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message that carries the object pointer. window_ is set here, before
    // CreateWindowExW returns, because handle already needs it for DefWindowProcW during creation.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE; no object is
    // attached yet, so they get default handling.
    if (!self) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // lParam points at a function object on the sender's stack. It stays valid because
        // SendMessageW blocks the sender until this returns; a posted message would leave it
        // dangling.
        case kRunOnUiThread:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        case TrayIcon::kCallbackMessage:
            // Reached only when the tray icon has no event handler yet.
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DRAWITEM:
            drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_SETCURSOR:
            // wParam is the window under the cursor. A child passes this message to its parent
            // first, and TRUE stops it from setting its own cursor afterwards.
            if (hasHandCursor(reinterpret_cast<HWND>(wParam))) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_TIMER:
            switch (wParam) {
                case kStatusTimer:
                    if (hooks.statusTick) {
                        hooks.statusTick();
                    }
                    return 0;
                case kBusyTimer:
                    if (!busyFrames_.empty()) {
                        // Wraps around: with 8 frames, frame 7 is followed by 0. The empty check
                        // above prevents a division by zero.
                        busyFrame_ = (busyFrame_ + 1) % busyFrames_.size();
                        InvalidateRect(control(Control::加载图标), nullptr, TRUE);
                    }
                    return 0;
                case BalloonTip::kTimerId:
                    tip_.onTimer();
                    return 0;
                case kPollTimer:
                    // A poll that returns true has finished: the timer stops, and clearing poll_
                    // releases whatever the function captured. False leaves both in place for the
                    // next period.
                    if (!poll_ || poll_()) {
                        KillTimer(window_, kPollTimer);
                        poll_ = nullptr;
                    }
                    return 0;
            }
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                tip_.hide();
                onMinimized(app_, *this);
            }
            break;
        case WM_CLOSE:
            // Closing only hides the window to the notification area; "退出" ends the program.
            ShowWindow(window_, SW_MINIMIZE);
            ShowWindow(window_, SW_HIDE);
            return 0;
        case WM_DESTROY:
            // Keeps the destructor from destroying the window a second time and makes onUiThread
            // drop later calls from other threads.
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::onCommand(int id, int code, HWND child) {
    // Menu commands arrive without a control handle. Their ids go to the hook unchanged, without
    // the control offset.
    if (!child) {
        if (hooks.menuCommand) {
            hooks.menuCommand(static_cast<unsigned>(id));
        }
        return;
    }
    const auto which = static_cast<Control>(id - kFirstControlId);
    const auto call = [](const std::function<void()>& hook) {
        if (hook) {
            hook();
        }
    };
    // STN_DBLCLK and CBN_SELCHANGE have the same value, 1, so the code alone cannot tell them
    // apart; this test and the next must check the control as well.
    if (code == STN_DBLCLK && which == Control::标签3) {
        call(hooks.resetRequested);
        return;
    }
    if (code == CBN_SELCHANGE && which == Control::服务器框) {
        const auto position = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
        std::wstring item;
        // With no selection the position is -1; the handler is still called, with that position
        // and an empty text.
        if (position >= 0) {
            item.resize(static_cast<std::size_t>(
                SendMessageW(child, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0)));
            // CB_GETLBTEXTLEN leaves out the terminating null, so a 5-character item needs room
            // for 6. The length may also be reported too large, so the assign below cuts the text
            // at the null.
            std::vector<wchar_t> buffer(item.size() + 1);
            SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(position),
                         reinterpret_cast<LPARAM>(buffer.data()));
            item.assign(buffer.data());
        }
        onServerPicked(app_, settings_, position, fromWide(item));
        return;
    }
    if (code != BN_CLICKED) {  // also STN_CLICKED, the same code
        return;
    }
    switch (which) {
        case Control::开始按钮:
            onStartClicked();
            break;
        // BS_AUTOCHECKBOX has already flipped the box when the click arrives, so isChecked gives
        // the new state from here on.
        case Control::DHCP选择框:
            onDhcpClicked(*this, settings_);
            break;
        case Control::强制中转:
            recordTipPoint();
            onForceRelayClicked(*this, settings_);
            break;
        // Each glyph copies the box it sits on: 图片框1 the group name, 图片框2 the virtual IP.
        case Control::图片框1:
        case Control::图片框2:
            recordTipPoint();
            onCopyClicked(*this, which == Control::图片框1 ? Control::组名称 : Control::虚拟IP,
                          [this](std::string_view text) { return putOnClipboard(text); });
            break;
        case Control::标签1:
            recordTipPoint();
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

void MainWindow::onStartClicked() {
    // Must come before the button is disabled: without a hook nobody would enable it again.
    if (!hooks.startRequested) {
        return;
    }
    recordTipPoint();
    // Taken from the look the button has now: tag "1" passes true and asks for a stop, "0" passes
    // false and asks for a connect.
    const bool running = startButtonTag() == "1";
    setVisible(Control::加载图标, true);
    // Blocks a second click while the request runs. It has to precede the hook, whose work enables
    // the button again when it ends.
    setEnabled(Control::开始按钮, false);
    hooks.startRequested(running);
}

// Draws every owner-drawn control of the form. A control without an icon shows only the
// background.
void MainWindow::drawItem(const DRAWITEMSTRUCT& item) {
    const auto which = static_cast<Control>(static_cast<int>(item.CtlID) - kFirstControlId);
    // The glyph may have transparent parts, so the old picture has to be cleared before a new one
    // is drawn.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    HICON icon = nullptr;
    int size = 16;
    if (which == Control::开始按钮) {
        size = 48;
        icon = running_ ? (startButtonHot_ ? startRunningHot_ : startRunning_).get()
                        : (startButtonHot_ ? startIdleHot_ : startIdle_).get();
    } else if (which == Control::加载图标) {
        icon = busyFrames_.empty() ? nullptr : busyFrames_[busyFrame_ % busyFrames_.size()].get();
    } else if (auto found = pictures_.find(which); found != pictures_.end()) {
        icon = found->second.get();
    }
    if (icon) {
        DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon, size, size, 0, nullptr,
                   DI_NORMAL);
    }
}

// Tracks whether the mouse is over the start button, which drawItem uses to pick the hot or the
// plain icon.
LRESULT CALLBACK MainWindow::startButtonProc(HWND button, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    if (message == WM_MOUSEMOVE && !self->startButtonHot_) {
        self->startButtonHot_ = true;
        // Windows sends WM_MOUSELEAVE only on request and once per request. The startButtonHot_
        // test asks once per entry instead of on each mouse move.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
        TrackMouseEvent(&track);
        InvalidateRect(button, nullptr, FALSE);
    } else if (message == WM_MOUSELEAVE) {
        self->startButtonHot_ = false;
        InvalidateRect(button, nullptr, FALSE);
    } else if (message == WM_NCDESTROY) {
        // A subclass must be removed before its window is gone; WM_NCDESTROY is the last message
        // the button gets.
        RemoveWindowSubclass(button, &MainWindow::startButtonProc, 1);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

// Lambdas passed here may capture locals by reference, since the call is over on return. The UI
// thread must not wait for a thread that is in here, or both block. With no window, a call from
// another thread is dropped and the getters return their initial values.
void MainWindow::onUiThread(const std::function<void()>& call) const {
    if (GetCurrentThreadId() == uiThread_) {
        call();
    } else if (window_) {
        SendMessageW(window_, kRunOnUiThread, 0, reinterpret_cast<LPARAM>(&call));
    }
}

std::string MainWindow::text(Control which) const {
    std::string result;
    onUiThread([&] {
        if (which == Control::开机自启) {
            result = menuItemText(mainMenu_.get(), menu::kAutostart);
            return;
        }
        HWND handle = control(which);
        // One extra character for the terminating null. The reported length can exceed the real
        // one, so the string is then cut to the count that was copied.
        std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
        wide.resize(static_cast<std::size_t>(
            GetWindowTextW(handle, wide.data(), static_cast<int>(wide.size()))));
        result = fromWide(wide);
    });
    return result;
}

void MainWindow::setText(Control which, std::string_view text) {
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
    // BM_SETCHECK sends no BN_CLICKED, so setting a box from code does not run its click handler.
    onUiThread([&] {
        SendMessageW(control(which), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    });
}

void MainWindow::setEnabled(Control which, bool enabled) {
    onUiThread([&] { EnableWindow(control(which), enabled ? TRUE : FALSE); });
}

void MainWindow::setVisible(Control which, bool visible) {
    onUiThread([&] {
        // The animation timer runs only while the icon is shown, so a hidden icon causes no
        // redraws.
        if (which == Control::加载图标) {
            if (visible) {
                SetTimer(window_, kBusyTimer, kBusyFrameMs, nullptr);
            } else {
                KillTimer(window_, kBusyTimer);
            }
        }
        if (which == Control::MainWindow && !visible) {
            tip_.hide();
        }
        ShowWindow(control(which), visible ? SW_SHOW : SW_HIDE);
    });
}

std::string MainWindow::startButtonTag() const {
    bool running = false;
    // running_ is touched on the UI thread only, so it needs no lock; the local carries the value
    // back.
    onUiThread([&] { running = running_; });
    return running ? "1" : "0";
}

void MainWindow::setStartButtonLook(bool running) {
    onUiThread([&] {
        running_ = running;
        // Only requests a repaint; drawItem then picks the icon from running_.
        InvalidateRect(control(Control::开始按钮), nullptr, FALSE);
    });
}

void MainWindow::showTip(std::string_view text, bool autoHide) {
    onUiThread([&] {
        // Uses the recorded point, not the present cursor, so a tip shown after slow work still
        // appears where the user clicked.
        const ScreenPoint at = app_.tipPoint.get();
        tip_.show(text, POINT{at.x, at.y}, autoHide);
    });
}

void MainWindow::showNotice(std::string_view text) {
    if (app_.tray) {
        app_.tray->showBalloon(texts::kProductName, text, TrayIcon::kBalloonNoIcon);
    }
}

void MainWindow::setTrayImage(TrayImage image) {
    if (app_.tray) {
        app_.tray->setIcon(image == TrayImage::Running ? runningTrayIcon() : idleTrayIcon());
    }
}

void MainWindow::setStatusTimerPeriod(int milliseconds) {
    // Setting a timer whose id is in use replaces it, so the new period counts from now.
    onUiThread([&] { SetTimer(window_, kStatusTimer, static_cast<UINT>(milliseconds), nullptr); });
}

void MainWindow::closeSideWindows() {
    onUiThread([&] {
        for (SideWindow* side : closedOnMinimize_) {
            if (HWND open = side->handle()) {
                DestroyWindow(open);
            }
        }
    });
}

// The return value of create decides whether there is anything to place; on failure nothing
// changes.
void MainWindow::toggleSideWindow(SideWindow& side) {
    if (HWND open = side.handle()) {
        DestroyWindow(open);
        return;
    }
    HWND created = side.create(window_);
    if (!created) {
        return;
    }
    RECT main{};
    GetWindowRect(window_, &main);
    // Placed before it is shown, so it does not jump. A main window at 50, 50 that is 225 wide
    // ends at 275, which puts the side window at 280, 50.
    SetWindowPos(created, nullptr, main.right + 5, main.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(created, SW_SHOW);
}

// Stores a plain pointer without taking ownership, so the side window object must stay alive as
// long as closeSideWindows can run.
void MainWindow::closeOnMinimize(SideWindow& side) {
    closedOnMinimize_.push_back(&side);
}

void MainWindow::pollUntil(int periodMs, std::function<bool()> poll) {
    // There is one slot: a new poll replaces an unfinished one. The first call comes after a full
    // period, not at once.
    poll_ = std::move(poll);
    SetTimer(window_, kPollTimer, static_cast<UINT>(periodMs), nullptr);
}

void MainWindow::recordTipPoint() {
    POINT cursor{};
    GetCursorPos(&cursor);
    app_.tipPoint.set({cursor.x, cursor.y});
}

bool MainWindow::putOnClipboard(std::string_view text) {
    // Converted before the clipboard is opened, so an exception here cannot leave it open for
    // other programs.
    const std::wstring wide = toWide(text);
    if (!OpenClipboard(window_)) {
        return false;
    }
    bool stored = false;
    if (EmptyClipboard()) {
        // The size includes the terminating null that CF_UNICODETEXT requires: "abc" takes (3 + 1)
        // * 2 = 8 bytes.
        const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        // SetClipboardData requires movable memory, which has to be locked to get a pointer and
        // unlocked before it is handed over.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (void* target = memory ? GlobalLock(memory) : nullptr) {
            std::copy_n(reinterpret_cast<const char*>(wide.c_str()), bytes,
                        static_cast<char*>(target));
            GlobalUnlock(memory);
            stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (memory && !stored) {
            GlobalFree(memory);  // the clipboard owns it only after SetClipboardData succeeded
        }
    }
    CloseClipboard();
    return stored;
}

}  // namespace vextral
