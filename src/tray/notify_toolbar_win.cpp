// The notification area's toolbar in Explorer: finding it, and reading and changing its buttons
// (they live in Explorer's process, so their data is read through a buffer there).
#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <string>

#include "core/unique_handle_win.h"
#include "text/gbk.h"
#include "tray/tray_icon.h"

namespace vextral {
namespace {

HWND hwnd(void* window) {
    return static_cast<HWND>(window);
}

HWND findChild(HWND parent, const wchar_t* className) {
    return parent ? FindWindowExW(parent, nullptr, className, nullptr) : nullptr;
}

// A buffer in the process that owns `window`, for messages whose data must live there.
class RemoteBuffer {
  public:
    RemoteBuffer(HWND window, std::size_t size) : size_(size) {
        DWORD processId = 0;
        if (!window || !GetWindowThreadProcessId(window, &processId)) {
            return;
        }
        process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                   processId));
        if (process_) {
            address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                      PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_) {
            VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    explicit operator bool() const { return address_ != nullptr; }
    LPARAM address() const { return reinterpret_cast<LPARAM>(address_); }
    // Reads the first `bytes` of the buffer (all of it when 0).
    bool read(void* target, std::size_t bytes = 0) const {
        const std::size_t wanted = bytes == 0 || bytes > size_ ? size_ : bytes;
        SIZE_T done = 0;
        return ReadProcessMemory(process_.get(), address_, target, wanted, &done) && done == wanted;
    }

  private:
    UniqueHandle process_;
    void* address_ = nullptr;
    std::size_t size_;
};

}  // namespace

TrayIcon::TrayIcon() : TrayIcon(nullptr) {
    HWND window = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (HWND notify = findChild(window, L"TrayNotifyWnd")) {
        window = notify;
        if (HWND pager = findChild(window, L"SysPager")) {
            window = pager;
        }
        if (HWND toolbar = findChild(window, L"ToolbarWindow32")) {
            window = toolbar;
        }
    }
    notifyToolbar_ = window;
}

TrayIcon::WindowHandle TrayIcon::mainToolbar() const {
    HWND pager =
        findChild(findChild(FindWindowW(L"Shell_TrayWnd", nullptr), L"TrayNotifyWnd"), L"SysPager");
    return findChild(pager, L"ToolbarWindow32");
}

TrayIcon::WindowHandle TrayIcon::overflowToolbar() const {
    return findChild(FindWindowW(L"NotifyIconOverflowWindow", nullptr), L"ToolbarWindow32");
}

void TrayIcon::sweepToolbar(bool overflow) {
    HWND toolbar = hwnd(overflow ? overflowToolbar() : notifyToolbar_);
    RECT client{};
    if (!toolbar || !GetClientRect(toolbar, &client)) {
        return;
    }
    // Hovering over an icon whose program has ended makes the toolbar drop it.
    for (LONG y = 2; y <= client.bottom; y += 2) {
        for (LONG x = 2; x <= client.right; x += 2) {
            SendMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        }
    }
}

int TrayIcon::buttonCommandId(int index) {
    // Explorer writes its own TBBUTTON: 20 bytes when it is a 32-bit program, 32 when it is a
    // 64-bit one, whatever this program's own size is. Its first two fields stand alike in both;
    // the buffer holds the larger layout and only those two are read.
    struct ButtonHead {
        int bitmap;
        int commandId;
    };
    constexpr std::size_t kLargestButton = 32;
    static_assert(sizeof(TBBUTTON) <= kLargestButton);
    HWND toolbar = hwnd(notifyToolbar_);
    RemoteBuffer buffer(toolbar, kLargestButton);
    if (!buffer || !SendMessageW(toolbar, TB_GETBUTTON, index, buffer.address())) {
        return -1;
    }
    ButtonHead head{};
    return buffer.read(&head, sizeof(head)) ? head.commandId : -1;
}

int TrayIcon::buttonCount(bool overflow) {
    HWND toolbar = hwnd(overflow ? overflowToolbar() : notifyToolbar_);
    return toolbar ? static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)) : 0;
}

bool TrayIcon::deleteButton(int index) {
    HWND toolbar = hwnd(notifyToolbar_);
    return toolbar && SendMessageW(toolbar, TB_DELETEBUTTON, index, 0) != 0;
}

bool TrayIcon::setButtonHidden(int index, bool hidden) {
    HWND toolbar = hwnd(notifyToolbar_);
    const int id = buttonCommandId(index);
    if (id < 0) {
        return false;
    }
    const LRESULT state = SendMessageW(toolbar, TB_GETSTATE, id, 0);
    if (state == -1) {
        return false;
    }
    const auto newState = static_cast<WORD>(
        hidden ? (state | TBSTATE_HIDDEN) : (state & ~static_cast<LRESULT>(TBSTATE_HIDDEN)));
    return SendMessageW(toolbar, TB_SETSTATE, id, MAKELPARAM(newState, 0)) != 0;
}

bool TrayIcon::hideButton(int index) {
    return setButtonHidden(index, true);
}
bool TrayIcon::showButton(int index) {
    return setButtonHidden(index, false);
}

bool TrayIcon::setButtonEnabled(int index, bool enabled) {
    const int id = buttonCommandId(index);
    return id >= 0 &&
           SendMessageW(hwnd(notifyToolbar_), TB_ENABLEBUTTON, id, MAKELPARAM(enabled, 0)) != 0;
}

bool TrayIcon::disableButton(int index) {
    return setButtonEnabled(index, false);
}
bool TrayIcon::enableButton(int index) {
    return setButtonEnabled(index, true);
}

std::string TrayIcon::buttonText(int index) {
    HWND toolbar = hwnd(notifyToolbar_);
    const int id = buttonCommandId(index);
    if (id < 0) {
        return std::string();
    }
    const LRESULT length = SendMessageW(toolbar, TB_GETBUTTONTEXTW, id, 0);
    if (length <= 0) {
        return std::string();
    }
    const std::size_t bytes = (static_cast<std::size_t>(length) + 1) * sizeof(char16_t);
    RemoteBuffer buffer(toolbar, bytes);
    if (!buffer || SendMessageW(toolbar, TB_GETBUTTONTEXTW, id, buffer.address()) <= 0) {
        return std::string();
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    if (!buffer.read(text.data())) {
        return std::string();
    }
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return utf16ToGbk(text);
}

}  // namespace vextral
