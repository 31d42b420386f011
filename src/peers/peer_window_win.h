#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_handle_win.h"
#include "peers/peer_rows.h"
#include "window_kit/side_window_win.h"

namespace vextral {

// The peer list beside the main window: 用户列表框, one row per host of the group, filled once
// when the query's rows come in; a double-click on the list asks for the latency probe. UI
// thread only.
class PeerWindow final : public SideWindow {
  public:
    static constexpr wchar_t kClassName[] = L"VextralPeerWindow";

    // rowDoubleClicked runs on a double-click on 用户列表框 (on a row or not).
    explicit PeerWindow(std::function<void()> rowDoubleClicked);
    ~PeerWindow() override;

    // `owner` is the main window.
    bool create(HWND owner) override;

    // The caption for the group and the rows, replacing any rows shown; the list is drawn once
    // when all rows are in (the rows are capped where they are read). Rows from the edge show
    // how each host is reached in one more column, "连接".
    void showPeers(std::string_view groupName, const std::vector<PeerRow>& rows, bool fromEdge);
    // A query's reply: the window opens beside the main window (openBesideMain) unless it is open,
    // then shows the rows. A reply that comes after the main window was minimised or hidden opens
    // nothing: the list would stand beside a window that is not there (at -32000 beside a
    // minimised one), unseen, and the next press would only close it.
    void showReply(HWND mainWindow, const std::function<void()>& openBesideMain,
                   std::string_view groupName, const std::vector<PeerRow>& rows, bool fromEdge);

    // The first cell (虚拟IP) of the selected row; nothing when no row is selected.
    std::optional<std::string> selectedAddress() const;

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override;

  private:
    HWND listBox() const;
    void addColumns();
    // Adds or removes the column "连接" after the form's columns.
    void showConnectionColumn(bool shown);
    // Sizes the columns for the window's DPI.
    void sizeColumns();

    std::function<void()> rowDoubleClicked_;
};

}  // namespace vextral
