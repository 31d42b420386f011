// The peer list window under Wine: its form, its columns and font, the rows, and the double-click
// that asks for the probe with the selected row or none.
#include "peers/peer_window_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/list_limit.h"
#include "main_window/main_window_win.h"
#include "peers/peer_window_form.h"
#include "settings/memory_settings_store.h"
#include "support/side_window_place_win.h"
#include "text/wide_text_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {
namespace {

// The second row has no last-seen time, so an empty cell is checked along with the filled ones.
const std::vector<PeerRow> kRows = {
    {"10.0.0.2", "02:11:22:33:44:55", "203.0.113.7", "小明的电脑", "2023-11-15 06:13:20"},
    {"10.0.0.3", "02:AA:BB:CC:DD:EE", "198.51.100.1", "pc-two", ""},
};

// Asks the control itself for the text, so a check sees what the list holds and not what was
// handed to showPeers. The row goes in the message's WPARAM and the column in iSubItem; text
// beyond 255 characters would be cut to fit the buffer.
std::string cellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return fromWide(text);
}

// Handles what is queued until the condition holds or about two seconds have gone.
bool pumpUntil(const std::function<bool()>& condition) {
    // 200 rounds with a sleep of 10 ms each make the two seconds; the time spent in handlers comes
    // on top.
    for (int tries = 0; tries < 200; ++tries) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Asked after the queue has been emptied, so a condition met by messages already posted
        // returns without any sleep.
        if (condition()) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

// Members are built in the order they are declared and destroyed in reverse: the state and the
// settings exist before the main window that takes them, and the peer window goes first of all,
// while the vector its callback writes to is still there.
class PeerWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        MSG message;
        // Throws away what an earlier test left in this thread's queue, so that pumpUntil
        // dispatches only messages that belong to this test.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        ASSERT_TRUE(main.create());
        ShowWindow(main.handle(), SW_SHOWNORMAL);
    }

    // What the query does with its rows: opens the window beside the main window and fills it.
    void open(const std::vector<PeerRow>& rows, bool fromEdge = false) {
        // The call is a toggle, so open() may be used only while the peer window is closed: a
        // second call would close it and the check below would fail. Later changes of the rows go
        // straight to showPeers.
        main.toggleSideWindow(peers);
        ASSERT_NE(peers.handle(), nullptr);
        peers.showPeers("ark_lan", rows, fromEdge);
    }
    int columnCount() const {
        // A list view has no message that counts its columns, so its header control is asked.
        HWND header = reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETHEADER, 0, 0));
        return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    }
    HWND list() const { return GetDlgItem(peers.handle(), kPeerListBoxId); }

    // A double-click of the mouse at a point of the list, as the list receives it.
    void doubleClick(POINT at) {
        // The point is in the list's client coordinates. The second press of a double-click
        // arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, with a release after
        // each press. The messages are only posted here; nothing happens until pumpUntil
        // dispatches them.
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageW(list(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(list(), WM_LBUTTONUP, 0, where);
        PostMessageW(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        PostMessageW(list(), WM_LBUTTONUP, 0, where);
    }

    AppState app;
    MemorySettingsStore settings;
    MainWindow main{app, settings};
    std::vector<std::optional<std::string>> probed;
    // Stores the address selected at the moment the probe is asked for, and nullopt when no row is
    // selected, so the vector's size counts the requests and its entries tell what each was for.
    PeerWindow peers{[this] { probed.push_back(peers.selectedAddress()); }};
};

TEST_F(PeerWindowTest, TheFormBesideTheMainWindowWithItsColumnsFontAndRows) {
    open(kRows);
    HWND window = peers.handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), main.handle());
    EXPECT_EQ(windowText(window), "ark_lan 虚拟局域网主机列表（双击可检测延迟） -- 本功能仅为测试");

    EXPECT_TRUE(standsBeside(main.handle(), window, 614, 302));

    ASSERT_NE(list(), nullptr);
    RECT box{};
    GetWindowRect(list(), &box);
    // Turns screen coordinates into client coordinates of the peer window. The count is 2 because
    // a RECT is handed over as its two corner points.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right - box.left, 602);
    EXPECT_EQ(box.bottom - box.top, 268);
    EXPECT_EQ(GetWindowLongW(list(), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);

    struct Column {
        const char* header;
        int width;
        int format;
    };
    // The first column is left-aligned because a list view allows no other alignment for column 0.
    const Column columns[] = {{"虚拟IP", 120, LVCFMT_LEFT},
                              {"MAC", 120, LVCFMT_CENTER},
                              {"远程IP", 120, LVCFMT_CENTER},
                              {"主机名", 100, LVCFMT_CENTER},
                              {"最后在线", 140, LVCFMT_CENTER}};
    int index = 0;
    for (const Column& expected : columns) {
        wchar_t header[64] = {};
        LVCOLUMNW column{};
        // The mask names the members the list fills in. The text also needs the buffer and its
        // size set beforehand, since the control writes into memory the caller provides.
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = header;
        column.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(list(), LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                                 reinterpret_cast<LPARAM>(&column)))
            << expected.header;
        EXPECT_EQ(fromWide(header), expected.header);
        EXPECT_EQ(column.cx, expected.width) << expected.header;
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, expected.format) << expected.header;
        ++index;
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETHEADER, 0, 0));
    // The loop above would not notice a further column; this count rules one out.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 5);

    LOGFONTW font{};
    // GetObjectW returns the number of bytes it stored, so a full LOGFONTW shows that the list was
    // given a real font. With the default font WM_GETFONT returns null and the check fails.
    ASSERT_EQ(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list(), WM_GETFONT, 0, 0)),
                         sizeof(font), &font),
              static_cast<int>(sizeof(font)));
    EXPECT_EQ(std::wstring(font.lfFaceName), L"微软雅黑");
    // A negative height asks for the character height without internal leading: 12 pixels are 9
    // points at 96 DPI, as 9 * 96 / 72 = 12.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);

    ASSERT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), 2);
    for (int row = 0; row < 2; ++row) {
        const PeerRow& expected = kRows[static_cast<std::size_t>(row)];
        EXPECT_EQ(cellText(list(), row, 0), expected.virtualIp);
        EXPECT_EQ(cellText(list(), row, 1), expected.mac);
        EXPECT_EQ(cellText(list(), row, 2), expected.remoteIp);
        EXPECT_EQ(cellText(list(), row, 3), expected.hostName);
        EXPECT_EQ(cellText(list(), row, 4), expected.lastSeen);
    }

    // New rows replace the old ones.
    peers.showPeers("ark_lan", {kRows[1]}, false);
    EXPECT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(cellText(list(), 0, 0), "10.0.0.3");

    main.toggleSideWindow(peers);
    EXPECT_EQ(peers.handle(), nullptr);
    // The old handle was kept from before the toggle, so this shows that the window was destroyed
    // and not merely forgotten by its object.
    EXPECT_FALSE(IsWindow(window));
}

// Rows from the edge say how each host is reached in one more column; rows from the endpoint
// show the form's columns only.
TEST_F(PeerWindowTest, RowsFromTheEdgeShowTheConnectionColumn) {
    std::vector<PeerRow> rows = kRows;
    rows[0].connection = "直连";
    rows[1].connection = "中转";
    open(rows, true);
    ASSERT_EQ(columnCount(), 6);
    wchar_t header[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.pszText = header;
    column.cchTextMax = 64;
    // Index 5 is the sixth column, so the connection comes after the form's five and leaves their
    // indexes unchanged.
    ASSERT_TRUE(SendMessageW(list(), LVM_GETCOLUMNW, 5, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(fromWide(header), "连接");
    EXPECT_EQ(column.cx, 60);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    EXPECT_EQ(cellText(list(), 0, 5), "直连");
    EXPECT_EQ(cellText(list(), 1, 5), "中转");
    EXPECT_EQ(cellText(list(), 1, 0), "10.0.0.3");

    // Filled again without closing the window, so the extra column has to be taken away and the
    // two old rows must not stay beside the new ones.
    peers.showPeers("ark_lan", kRows, false);
    EXPECT_EQ(columnCount(), 5);
    EXPECT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), 2);
}

// As many rows as a reply may give: all of them in order, and the list drawn again afterwards.
TEST_F(PeerWindowTest, TheMostRowsAReplyGivesAreAllShown) {
    std::vector<PeerRow> rows;
    for (int i = 0; i < kListEntryLimit; ++i) {
        const std::string n = std::to_string(i);
        // Each cell carries its row's number, so a row that is lost or out of order shows up as a
        // wrong text.
        rows.push_back({"10.1." + n, "m" + n, "r" + n, "h" + n, "s" + n});
    }
    open(rows);
    ASSERT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), kListEntryLimit);
    for (int row : {0, 1, kListEntryLimit / 2, kListEntryLimit - 1}) {
        const PeerRow& expected = rows[static_cast<std::size_t>(row)];
        EXPECT_EQ(cellText(list(), row, 0), expected.virtualIp);
        EXPECT_EQ(cellText(list(), row, 4), expected.lastSeen);
    }
    // WM_SETREDRAW with FALSE takes away a window's visible style, so a list left with drawing
    // switched off would fail here.
    EXPECT_TRUE(IsWindowVisible(list()));
    // Drawing is on again: a row scrolled to is drawn where the list shows it.
    ASSERT_TRUE(SendMessageW(list(), LVM_ENSUREVISIBLE, kListEntryLimit - 1, FALSE));
    EXPECT_GT(SendMessageW(list(), LVM_GETTOPINDEX, 0, 0), 0);
    RECT shown{};
    // LVM_GETITEMRECT reads from the left member which rectangle is wanted, then overwrites the
    // whole structure; LVIR_BOUNDS asks for the entire row.
    shown.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list(), LVM_GETITEMRECT, kListEntryLimit - 1,
                             reinterpret_cast<LPARAM>(&shown)));
    RECT client{};
    GetClientRect(list(), &client);
    EXPECT_LE(shown.bottom, client.bottom);
    EXPECT_GE(shown.top, 0);
}

TEST_F(PeerWindowTest, ADoubleClickAsksForTheProbeWithTheRowUnderItOrNone) {
    open(kRows);
    // Filling the list selects nothing by itself, so the address found later can only come from
    // the click.
    EXPECT_EQ(peers.selectedAddress(), std::nullopt);

    // Any cell of a row selects the row.
    RECT second{};
    second.left = LVIR_BOUNDS;
    SendMessageW(list(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // With columns of 120 pixels each, 300 lies in the third one (240 to 360), at half the height
    // of row 1. The click therefore selects the row only if cells outside the first column count
    // too.
    doubleClick({second.left + 300, (second.top + second.bottom) / 2});
    ASSERT_TRUE(pumpUntil([&] { return probed.size() == 1; }));
    EXPECT_EQ(probed[0], std::optional<std::string>("10.0.0.3"));

    // Below the rows nothing is selected.
    doubleClick({100, 200});
    ASSERT_TRUE(pumpUntil([&] { return probed.size() == 2; }));
    // Row 1 was still selected from the first double-click, so nullopt also shows that a click on
    // the empty area takes the old selection away.
    EXPECT_EQ(probed[1], std::nullopt);
}

}  // namespace
}  // namespace vextral
