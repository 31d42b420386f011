#pragma once

#include <windows.h>

#include <cstdint>

#include "core/run_log.h"
#include "core/unique_handle_win.h"
#include "ui/side_window_win.h"

namespace vextral {

struct AppState;

// The run log beside the main window: 日志框 shows the run log read-only and is brought up to date
// once a second: the lines that the log's front cut took go from its front and what was added
// since is appended (the whole text again only when the log was emptied or the cut took all the
// box held), the newest lines in view. Its first activation hands the focus back
// to the main window; once the user has activated it, dragging it moves the main window along,
// glued to its left. UI thread only.
class LogWindow final : public SideWindow {
  public:
    static constexpr wchar_t kClassName[] = L"VextralLogWindow";

    explicit LogWindow(AppState& app) : app_(app) {}
    ~LogWindow() override;

    // `owner` is the main window.
    bool create(HWND owner) override;

    // 时钟1's work: brings 日志框 up to date with the run log.
    void refresh();

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOut(); }

  private:
    static constexpr UINT_PTR kRefreshTimer = 1;
    // Gives the focus to the main window; carries nothing.
    static constexpr UINT kActivateMainWindow = WM_APP + 1;

    HWND logBox() const;
    // Places 日志框 and makes its font for the window's DPI.
    void layOut();
    // Drops the lines that the log's front cut took from the front of 日志框; false (and the box
    // untouched) when the box does not hold that many lines within the bytes cut.
    bool dropFrontLines(const RunLogChange& change);
    void onActivated();
    void onMoved();

    AppState& app_;
    HWND mainWindow_ = nullptr;
    UniqueFont font_;
    RunLogMark shown_;
    std::uint32_t activations_ = 0;
};

}  // namespace vextral
