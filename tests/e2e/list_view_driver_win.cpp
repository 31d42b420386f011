// Reading and clicking the list views of the launcher's windows from an end-to-end test: list-view
// messages that carry pointers need memory inside the launcher's process.
#include "e2e/list_view_driver_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/launcher_driver_win.h"

namespace vextral {
namespace {

// Whether the process runs under WoW64 (a 32-bit program on 64-bit Windows).
bool runsUnderWow64(HANDLE process) {
    BOOL wow64 = FALSE;
    // A failed query counts as not under WoW64.
    return IsWow64Process(process, &wow64) && wow64;
}

// Memory inside the launcher's process, for list-view messages that carry pointers. The structures
// written there are this test's own, so the launcher must be a program of the same word size.
class RemoteBuffer {
  public:
    explicit RemoteBuffer(HWND window) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        // Allocating and freeing need PROCESS_VM_OPERATION, the copies need the read and write
        // rights, and IsWow64Process needs the query right.
        process_ = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_OPERATION |
                                   PROCESS_VM_READ | PROCESS_VM_WRITE,
                               FALSE, processId);
        // Returning here leaves at_ null, so usable() is false, while the destructor still closes
        // the process handle.
        if (process_ && runsUnderWow64(process_) != runsUnderWow64(GetCurrentProcess())) {
            ADD_FAILURE() << "the launcher and this test differ in word size: their list-view "
                             "structures do not match";
            return;
        }
        if (process_) {
            at_ = static_cast<char*>(
                VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~RemoteBuffer() {
        // The memory goes first, as freeing it needs the process handle. MEM_RELEASE demands a
        // size of 0 and frees the whole allocation.
        if (at_) {
            VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        }
        if (process_) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool usable() const { return at_ != nullptr; }
    // An address in the launcher's process: it may be put into messages and structures, but must
    // not be dereferenced here.
    char* at(std::size_t offset) const { return at_ + offset; }
    void write(std::size_t offset, const void* bytes, std::size_t size) const {
        WriteProcessMemory(process_, at_ + offset, bytes, size, nullptr);
    }
    void read(std::size_t offset, void* bytes, std::size_t size) const {
        ReadProcessMemory(process_, at_ + offset, bytes, size, nullptr);
    }

    static constexpr std::size_t kSize = 4096;

  private:
    HANDLE process_ = nullptr;
    char* at_ = nullptr;
};

}  // namespace

std::vector<std::vector<std::string>> listRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    RemoteBuffer remote(list);
    if (!remote.usable()) {
        ADD_FAILURE() << "no memory in the launcher's process";
        return rows;
    }
    // The LVITEMW lies at offset 0 and the text behind it: 1024 characters of 2 bytes fill 256 to
    // 2304, within the 4096 bytes of the buffer. Raising either constant must keep that true.
    constexpr std::size_t kTextAt = 256;
    constexpr int kTextChars = 1024;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<wchar_t*>(remote.at(kTextAt));
            item.cchTextMax = kTextChars;
            // Written anew for each cell, since the column changes and the control may alter the
            // structure while answering.
            remote.write(0, &item, sizeof(item));
            const auto length =
                static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                              reinterpret_cast<LPARAM>(remote.at(0))));
            // The length excludes the null, so exactly the text is read back. The lower bound of 0
            // keeps a negative answer from becoming a huge size.
            std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
            remote.read(kTextAt, text.data(), text.size() * sizeof(wchar_t));
            cells.push_back(narrow(text));
        }
        rows.push_back(cells);
    }
    return rows;
}

RECT rowPlace(HWND list, int row) {
    RECT place{};
    RemoteBuffer remote(list);
    if (!remote.usable()) {
        // An all-zero rectangle tells the caller of the failure; unlike listRows, nothing is
        // recorded here.
        return place;
    }
    // LVM_GETITEMRECT takes its input from the left field: LVIR_BOUNDS asks for the whole row. The
    // structure must therefore be written before the message, whose answer then overwrites it.
    place.left = LVIR_BOUNDS;
    remote.write(0, &place, sizeof(place));
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(remote.at(0)));
    remote.read(0, &place, sizeof(place));
    return place;
}

void doubleClick(HWND list, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // Windows reports the second press of a double-click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN, and each press has its release. Posting keeps the test running even if the
    // handler opens a modal box.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(list, WM_LBUTTONUP, 0, where);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageW(list, WM_LBUTTONUP, 0, where);
}

}  // namespace vextral
