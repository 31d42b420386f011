#include "edge/log_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "edge/log_window_form.h"
#include "res/resource_ids.h"
#include "text/wide_text_win.h"
#include "ui/form_font_win.h"
#include "ui/main_window_form.h"

namespace vextral {

LogWindow::~LogWindow() {
    destroy();
}

bool LogWindow::create(HWND owner) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    mainWindow_ = owner;
    activations_ = 0;
    shown_ = {};
    if (!createFrame(kClassName, kLogWindowCaption, kLogWindowWidth, kLogWindowHeight, owner)) {
        return false;
    }
    HWND box = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_EDITW, L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
        scaled(kLogBoxX), scaled(kLogBoxY), scaled(kLogBoxWidth), scaled(kLogBoxHeight), handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLogBoxId)), instance, nullptr);
    layOut();
    // No limit below the system's: the run log holds up to 1 MiB.
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    refresh();
    SetTimer(handle(), kRefreshTimer, kLogRefreshMs, nullptr);
    return true;
}

void LogWindow::layOut() {
    font_ = createFormFont(dpi());
    placeControl(logBox(), font_.get(), kLogBoxX, kLogBoxY, kLogBoxWidth, kLogBoxHeight);
}

HWND LogWindow::logBox() const {
    return GetDlgItem(handle(), kLogBoxId);
}

void LogWindow::refresh() {
    RunLogChange change = app_.logChangeSince(shown_);
    if (!change.replace && change.text.empty() && change.cutLines == 0) {
        shown_ = change.mark;
        return;  // nothing new: the user's scroll position stays
    }
    HWND box = logBox();
    if (!change.replace && change.cutLines != 0 && !dropFrontLines(change)) {
        change = app_.logChangeSince({});  // the box did not hold what the log said: start over
    }
    shown_ = change.mark;
    const std::wstring text = toWide(change.text);
    if (change.replace) {
        SetWindowTextW(box, text.c_str());
    } else if (!text.empty()) {
        const LPARAM end = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The caret after the newest line, and that line in view.
    const LPARAM end = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

bool LogWindow::dropFrontLines(const RunLogChange& change) {
    HWND box = logBox();
    // The lines cut took `cutBytes` bytes; no GBK byte gives more than one UTF-16 unit, so they
    // lie within the box's first `cutBytes` characters.
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    std::wstring front(std::min(change.cutBytes, length) + 1, L'\0');
    const auto copied =
        static_cast<std::size_t>(GetWindowTextW(box, front.data(), static_cast<int>(front.size())));
    std::size_t lines = 0;
    std::size_t cutEnd = 0;
    while (lines < change.cutLines && cutEnd < copied) {
        if (front[cutEnd++] == L'\n') {
            ++lines;
        }
    }
    if (lines != change.cutLines) {
        return false;
    }
    // Only the cut front goes: the box keeps the layout of every line after it.
    SendMessageW(box, EM_SETSEL, 0, static_cast<LPARAM>(cutEnd));
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    return true;
}

void LogWindow::onActivated() {
    if (activations_ == 0 && mainWindow_) {
        // Opening the log leaves the focus with the main window: handed back once this
        // activation has ended, since an activation inside it would be undone by its end.
        PostMessageW(handle(), kActivateMainWindow, 0, 0);
    }
    ++activations_;
    if (mainWindow_ && IsIconic(mainWindow_)) {
        ShowWindow(mainWindow_, SW_SHOW);
        ShowWindow(mainWindow_, SW_RESTORE);
    }
}

void LogWindow::onMoved() {
    // The placement while the window opens does not move the main window.
    if (activations_ < 2 || !mainWindow_) {
        return;
    }
    RECT log{};
    RECT main{};
    GetWindowRect(handle(), &log);
    GetWindowRect(mainWindow_, &main);
    const int mainWidth = main.right - main.left;
    SetWindowPos(mainWindow_, nullptr, log.left - mainWidth - scaled(kSideWindowGap), log.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT LogWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                refresh();
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                onActivated();
            }
            break;
        case kActivateMainWindow:
            if (mainWindow_) {
                SetActiveWindow(mainWindow_);
            }
            return 0;
        case WM_MOVE:
            onMoved();
            break;
        case WM_DESTROY:
            KillTimer(handle(), kRefreshTimer);
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
