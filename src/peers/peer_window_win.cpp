/*
 * Shows a group's hosts in a report-style list view and passes double-clicks on it to a callback.
 * create builds the frame, the list and the five fixed columns; a reply then goes through
 * showReply, which opens the window if needed, to showPeers, which sets the caption, fits the
 * sixth column to the source of the rows and refills the list. The rows are kept nowhere else, so
 * selectedAddress reads its text back from the control. Whether the sixth column is there is
 * likewise known only by counting the control's columns.
 */
#include "peers/peer_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "peers/peer_texts.h"
#include "peers/peer_window_form.h"
#include "text/wide_text_win.h"
#include "window_kit/dpi_scale.h"

namespace vextral {
namespace {

// The cells of a row in column order; the last one shows only in the connection column.
std::array<const std::string*, 6> cellsOf(const PeerRow& row) {
    // These point into `row`, so they hold only while it lives. showPeers uses the position here
    // as the column number, so the order must match kPeerListColumns.
    return {&row.virtualIp, &row.mac, &row.remoteIp, &row.hostName, &row.lastSeen, &row.connection};
}
constexpr int kFormColumns = static_cast<int>(std::size(kPeerListColumns));
static_assert(kFormColumns == 5, "one form column per cell of a PeerRow but the connection");

// `header` belongs to the caller because pszText points into its buffer: it must stay alive and
// unchanged until the insert message has been sent.
LVCOLUMNW columnItem(const PeerListColumn& column, int index, std::wstring& header) {
    header = toWide(column.header);
    LVCOLUMNW item{};
    item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    item.fmt = column.alignment == ColumnAlignment::Centre ? LVCFMT_CENTER : LVCFMT_LEFT;
    // The form's width, not yet scaled: sizeColumns or showConnectionColumn puts in the one for
    // the DPI.
    item.cx = column.width;
    item.pszText = header.data();
    item.iSubItem = index;
    return item;
}

// Counts through the list's header control. Without one the result is 0, which callers take as no
// connection column.
int columnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// The list's own font, in place of the form font.
UniqueFont peerListFont(int dpi) {
    // A negative height asks for the height of the characters; a positive one would mean the whole
    // cell with its internal leading.
    return UniqueFont(CreateFontW(-scaleForDpi(kPeerListFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE,
                                  FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  std::wstring(kPeerListFontFace).c_str()));
}

}  // namespace

PeerWindow::PeerWindow(std::function<void()> rowDoubleClicked)
    : rowDoubleClicked_(std::move(rowDoubleClicked)) {}

// Destroys the window while the object is still a PeerWindow; from the base destructor on, virtual
// calls no longer reach the overrides here.
PeerWindow::~PeerWindow() {
    destroy();
}

bool PeerWindow::create(HWND owner) {
    if (!createFrame(kClassName, "", kPeerWindowWidth, kPeerWindowHeight, owner)) {
        return false;
    }
    const FormControl list{.id = kPeerListBoxId,
                           .windowClass = WC_LISTVIEWW,
                           .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT |
                                    LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                           .extendedStyle = WS_EX_CLIENTEDGE,
                           .x = kPeerListBoxX,
                           .y = kPeerListBoxY,
                           .width = kPeerListBoxWidth,
                           .height = kPeerListBoxHeight};
    // A frame without its list is not kept: the window goes again before the failure is reported.
    if (!createForm({list}, &peerListFont)) {
        destroy();
        return false;
    }
    // A click anywhere on a row selects it, so a double-click on any cell probes that row.
    SendMessageW(listBox(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
    // The columns must exist before sizeColumns can replace their unscaled widths.
    addColumns();
    sizeColumns();
    return true;
}

// Column widths are pixel values of their own and do not follow the list's new size, so they are
// set again after the layout.
void PeerWindow::onDpiChanged() {
    layOutForm();
    sizeColumns();
}

void PeerWindow::sizeColumns() {
    HWND list = listBox();
    int index = 0;
    for (const PeerListColumn& column : kPeerListColumns) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), scaled(column.width));
        ++index;
    }
    // With six columns present, the connection column is the one at index 5; with five there is
    // nothing more to size.
    if (columnCount(list) > kFormColumns) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(kFormColumns),
                     scaled(kConnectionColumn.width));
    }
}

void PeerWindow::showReply(HWND mainWindow, const std::function<void()>& openBesideMain,
                           std::string_view groupName, const std::vector<PeerRow>& rows,
                           bool fromEdge) {
    // Both tests are needed: a minimised window still counts as visible for IsWindowVisible.
    if (IsIconic(mainWindow) || !IsWindowVisible(mainWindow)) {
        return;
    }
    if (!handle()) {
        openBesideMain();
    }
    // Asked again because the opening can fail; the rows are then dropped.
    if (handle()) {
        showPeers(groupName, rows, fromEdge);
    }
}

HWND PeerWindow::listBox() const {
    return formControl(kPeerListBoxId);
}

void PeerWindow::addColumns() {
    HWND list = listBox();
    int index = 0;
    for (const PeerListColumn& column : kPeerListColumns) {
        std::wstring header;
        LVCOLUMNW item = columnItem(column, index, header);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        ++index;
    }
}

// Acts only on a change, so repeated replies from the same source neither add a second connection
// column nor remove one of the form's.
void PeerWindow::showConnectionColumn(bool shown) {
    HWND list = listBox();
    const bool present = columnCount(list) > kFormColumns;
    if (shown && !present) {
        std::wstring header;
        LVCOLUMNW item = columnItem(kConnectionColumn, kFormColumns, header);
        item.cx = scaled(kConnectionColumn.width);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(kFormColumns),
                     reinterpret_cast<LPARAM>(&item));
    } else if (!shown && present) {
        SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(kFormColumns), 0);
    }
}

void PeerWindow::showPeers(std::string_view groupName, const std::vector<PeerRow>& rows,
                           bool fromEdge) {
    const std::wstring caption =
        toWide(std::string(groupName).append(texts::kPeerWindowCaptionEnd));
    SetWindowTextW(handle(), caption.c_str());
    HWND list = listBox();
    showConnectionColumn(fromEdge);
    // Six cells for rows from the edge, otherwise five, so no text is set for a column that is not
    // there.
    const int cellCount = fromEdge ? kFormColumns + 1 : kFormColumns;
    // One redraw for all rows instead of one per row; the room for the rows is made at once.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // In this kind of list the message only reserves memory; it adds no rows.
    SendMessageW(list, LVM_SETITEMCOUNT, rows.size(), 0);
    int index = 0;
    for (const PeerRow& row : rows) {
        const auto cells = cellsOf(row);
        std::wstring first = toWide(*cells[0]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = first.data();
        // The list returns the row's real index, or -1 on failure. A failed row is skipped without
        // advancing `index`, so the next one takes its place and no gap is left.
        const auto inserted = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (inserted < 0) {
            continue;
        }
        // Starts at 1 because cell 0 went in as the item's own text.
        for (int column = 1; column < cellCount; ++column) {
            std::wstring text = toWide(*cells[static_cast<std::size_t>(column)]);
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = text.data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(inserted),
                         reinterpret_cast<LPARAM>(&cell));
        }
        ++index;
    }
    // Turning redraw on again does not repaint what changed meanwhile, hence the explicit
    // RedrawWindow.
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

std::optional<std::string> PeerWindow::selectedAddress() const {
    HWND list = listBox();
    // -1 starts the search before the first row; with LVS_SINGLESEL the first hit is the only one.
    const auto selected = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected < 0) {
        return std::nullopt;
    }
    // Addresses and host names are short; the buffer takes any cell this list is given.
    std::wstring text(1024, L'\0');
    LVITEMW cell{};
    cell.iSubItem = 0;
    cell.pszText = text.data();
    cell.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<int>(SendMessageW(
        list, LVM_GETITEMTEXTW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&cell)));
    // Cuts the buffer to the characters copied; otherwise the address would carry the zeros that
    // fill the rest.
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return fromWide(text);
}

LRESULT PeerWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The callback gets no row number; selectedAddress tells which row is meant. Other
        // notifications go on to the default procedure.
        if (header && header->idFrom == kPeerListBoxId && header->code == NM_DBLCLK) {
            if (rowDoubleClicked_) {
                rowDoubleClicked_();
            }
            return 0;
        }
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
