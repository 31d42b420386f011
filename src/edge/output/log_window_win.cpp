#include "edge/output/log_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "edge/output/log_window_form.h"
#include "main_window_port/side_window_gap.h"
#include "res/resource_ids.h"
#include "text/wide_text_win.h"

namespace vextral {
namespace {

// The first `most` characters of a control's text (all of it when it is shorter).
std::wstring leadingText(HWND control, std::size_t most) {
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(control));
    std::wstring text(std::min(most, length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

LogWindow::~LogWindow() {
    destroy();
}

bool LogWindow::create(HWND owner) {
    mainWindow_ = owner;
    activations_ = 0;
    shown_ = {};
    older_.clear();
    newer_.clear();
    if (!createFrame(kClassName, kLogWindowCaption, kLogWindowWidth, kLogWindowHeight, owner)) {
        return false;
    }
    const FormControl box{
        .id = kLogBoxId,
        .windowClass = WC_EDITW,
        .style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
        .extendedStyle = WS_EX_CLIENTEDGE,
        .x = kLogBoxX,
        .y = kLogBoxY,
        .width = kLogBoxWidth,
        .height = kLogBoxHeight};
    if (!createForm({box})) {
        destroy();
        return false;
    }
    // No limit below the system's: the run log holds up to 1 MiB.
    SendMessageW(logBox(), EM_SETLIMITTEXT, 0, 0);
    refresh();
    SetTimer(handle(), kRefreshTimer, kLogRefreshMs, nullptr);
    return true;
}

HWND LogWindow::logBox() const {
    return formControl(kLogBoxId);
}

void LogWindow::refresh() {
    // A tick that cut the box's front already leaves the next piece to the piece timer.
    if (!takeChange()) {
        putPiece();
    }
}

bool LogWindow::takeChange() {
    RunLogChange change = app_.logChangeSince(shown_);
    if (!change.replace && change.text.empty() && change.cutLines == 0) {
        shown_ = change.mark;
        return false;  // nothing new: the user's scroll position stays
    }
    bool boxChanged = false;
    if (!change.replace && change.cutLines != 0 && !dropFrontLines(change, boxChanged)) {
        change = app_.logChangeSince({});  // the box did not hold what the log said: start over
    }
    shown_ = change.mark;
    const std::wstring text = toWide(change.text);
    if (change.replace) {
        // The newest piece goes in first, the lines before it follow in front of it.
        const std::size_t split = pieceStart(text);
        older_.assign(text, 0, split);
        newer_.assign(text, split);
        SetWindowTextW(logBox(), L"");
    } else {
        newer_ += text;
    }
    if (piecesWaiting()) {
        SetTimer(handle(), kPieceTimer, kPieceTimerMs, nullptr);
    }
    return boxChanged;
}

std::size_t LogWindow::pieceStart(std::wstring_view text) {
    if (text.size() <= kPieceChars) {
        return 0;
    }
    std::size_t start = text.size() - kPieceChars;
    // A line start where there is one in the piece: no line is laid out in two halves.
    const std::size_t lineEnd = text.find(L'\n', start - 1);
    if (lineEnd != std::wstring_view::npos && lineEnd + 1 < text.size()) {
        return lineEnd + 1;
    }
    if (text[start] >= 0xDC00 && text[start] <= 0xDFFF) {
        ++start;  // never between the two halves of a surrogate pair
    }
    return start;
}

std::size_t LogWindow::pieceEnd(std::wstring_view text) {
    if (text.size() <= kPieceChars) {
        return text.size();
    }
    // After a line end where there is one in the piece.
    const std::size_t lineEnd = text.rfind(L'\n', kPieceChars - 1);
    if (lineEnd != std::wstring_view::npos) {
        return lineEnd + 1;
    }
    std::size_t end = kPieceChars;
    if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) {
        --end;  // never between the two halves of a surrogate pair
    }
    return end;
}

void LogWindow::putPiece() {
    HWND box = logBox();
    if (!newer_.empty()) {
        const std::size_t end = pieceEnd(newer_);
        const std::wstring piece = newer_.substr(0, end);
        newer_.erase(0, end);
        putCaretAtEnd(box);
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    } else if (!older_.empty()) {
        const std::size_t start = pieceStart(older_);
        SendMessageW(box, EM_SETSEL, 0, 0);
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(older_.c_str() + start));
        older_.resize(start);
        putCaretAtEnd(box);
    } else {
        KillTimer(handle(), kPieceTimer);
        return;
    }
    if (!piecesWaiting()) {
        KillTimer(handle(), kPieceTimer);
    }
    SendMessageW(box, EM_SCROLLCARET, 0, 0);  // the newest line in view
}

void LogWindow::putCaretAtEnd(HWND box) {
    // Setting the selection costs a shown box (under Wine) about as much as adding a line, even
    // when nothing moves: skipped when the caret stands at the end already.
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(box));
    if (start != length || end != length) {
        SendMessageW(box, EM_SETSEL, length, static_cast<LPARAM>(length));
    }
}

bool LogWindow::dropFrontLines(const RunLogChange& change, bool& boxChanged) {
    // In the order of the log: the lines waiting in front of the box, the box's, the lines
    // waiting behind it.
    std::size_t lines = change.cutLines;
    const auto dropLinesOf = [&lines](std::wstring& text) {
        std::size_t cutEnd = 0;
        while (lines > 0 && cutEnd < text.size()) {
            if (text[cutEnd++] == L'\n') {
                --lines;
            }
        }
        text.erase(0, cutEnd);
    };
    dropLinesOf(older_);
    if (lines == 0) {
        return true;
    }
    HWND box = logBox();
    // The lines cut took `cutBytes` bytes; no GBK byte gives more than one UTF-16 unit, so they
    // lie within the box's first `cutBytes` characters.
    const auto boxLength = static_cast<std::size_t>(GetWindowTextLengthW(box));
    std::wstring front = leadingText(box, change.cutBytes);
    const std::size_t read = front.size();
    dropLinesOf(front);
    if (lines != 0 && read < boxLength) {
        return false;  // the box does not hold the lines cut where they must be
    }
    if (read > front.size()) {
        // Only the cut front goes: the box keeps the layout of every line after it.
        SendMessageW(box, EM_SETSEL, 0, static_cast<LPARAM>(read - front.size()));
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        boxChanged = true;
    }
    dropLinesOf(newer_);
    return lines == 0;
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
            if (wParam == kPieceTimer) {
                putPiece();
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
            KillTimer(handle(), kPieceTimer);
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
