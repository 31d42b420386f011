#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/run_log.h"
#include "core/unique_handle_win.h"
#include "window_kit/side_window_win.h"

namespace vextral {

struct AppState;

// The run log beside the main window: 日志框 shows the run log read-only and is brought up to date
// once a second: the lines that the log's front cut took go from its front and what was added
// since is appended (the whole text again only when the log was emptied or the cut took all the
// box held), the newest lines in view. Text goes into the box a piece at a time, a message each,
// so that a large change fills in over a few moments while the UI thread stays free; the whole
// text again shows its newest piece first and fills in the lines before it. Its first activation
// hands the focus back to the main window; once the user has activated it, dragging it moves the
// main window along, glued to its left. UI thread only.
class LogWindow final : public SideWindow {
  public:
    static constexpr wchar_t kClassName[] = L"VextralLogWindow";

    explicit LogWindow(AppState& app) : app_(app) {}
    ~LogWindow() override;

    // `owner` is the main window.
    bool create(HWND owner) override;

    // 时钟1's work: takes what changed in the run log and, unless that cut lines from 日志框's
    // front already, puts the next piece into it.
    void refresh();
    // Text of the run log still waiting to be put into 日志框.
    bool piecesWaiting() const { return !older_.empty() || !newer_.empty(); }

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOutForm(); }

  private:
    static constexpr UINT_PTR kRefreshTimer = 1;
    // Puts the next piece into 日志框 while pieces wait. A timer's message comes only when no
    // other message waits, so input and painting go first.
    static constexpr UINT_PTR kPieceTimer = 2;
    static constexpr UINT kPieceTimerMs = USER_TIMER_MINIMUM;
    // Gives the focus to the main window; carries nothing.
    static constexpr UINT kActivateMainWindow = WM_APP + 1;
    // The most text one message puts into 日志框. Laying text out costs the box time in
    // proportion to its length (under Wine a flood's second of log took it over a second), so a
    // large change goes in piece by piece, a message each, and the UI thread stays free for
    // everything else in between.
    static constexpr std::size_t kPieceChars = 4 * 1024;

    HWND logBox() const;
    // Takes what changed in the run log since shown_: drops the lines its front cut lost, queues
    // what was added; all of it again (the box emptied) when the log was emptied or the cut took
    // all that was shown. True when it cut lines from the box's front.
    bool takeChange();
    // Drops the lines that the log's front cut took, from the front of what older_, the box and
    // newer_ hold in this order (boxChanged set when the box lost some); false when they do not
    // hold that many lines where they must.
    bool dropFrontLines(const RunLogChange& change, bool& boxChanged);
    // Where the last piece of a text begins, and where its first piece ends: at most
    // kPieceChars, at a line start where the piece holds one.
    static std::size_t pieceStart(std::wstring_view text);
    static std::size_t pieceEnd(std::wstring_view text);
    // Puts one piece into the box, the newest lines first: the first piece of newer_ after the
    // box's text, else the last piece of older_ in front of it. Then the caret after the newest
    // line, and that line in view.
    void putPiece();
    // The caret after the box's last character.
    static void putCaretAtEnd(HWND box);
    void onActivated();
    void onMoved();

    AppState& app_;
    HWND mainWindow_ = nullptr;
    // The run log as of shown_: older_, the box's text, newer_. older_ and newer_ wait to be
    // put in front of, resp. behind, the box's text.
    RunLogMark shown_;
    std::wstring older_;
    std::wstring newer_;
    std::uint32_t activations_ = 0;
};

}  // namespace vextral
