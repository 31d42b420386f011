#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_handle_win.h"
#include "peers/peer_rows.h"
#include "ui/side_window_win.h"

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

    // The first cell (虚拟IP) of the selected row; nothing when no row is selected.
    std::optional<std::string> selectedAddress() const;

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOut(); }

  private:
    HWND listBox() const;
    void addColumns();
    // Adds or removes the column "连接" after the form's columns.
    void showConnectionColumn(bool shown);
    // Places 用户列表框, sizes its columns and makes its font for the window's DPI.
    void layOut();

    std::function<void()> rowDoubleClicked_;
    UniqueFont font_;
};

}  // namespace vextral
