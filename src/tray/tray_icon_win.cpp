/*
 * Shows one notification icon through Shell_NotifyIconW and catches its events by replacing the
 * owner window's procedure. The methods share iconData_: they change fields there, and notify
 * sends the whole record with its texts turned into UTF-16. Icon bytes go through iconFromFile,
 * which checks them before the system's loader sees them. addIcon comes first, because it sets the
 * owner window that setEventHandler subclasses; removeIcon undoes both. The replacement procedure
 * is static and finds its handler and message numbers in properties of the window.
 */
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/unique_handle_win.h"
#include "text/gbk.h"
#include "tray/icon_directory.h"
#include "tray/tray_icon.h"

namespace vextral {

// The record must be NOTIFYICONDATAA field for field, so that it means the same to the shell.
static_assert(sizeof(NotifyIconRecord) == NOTIFYICONDATAA_V2_SIZE);
static_assert(offsetof(NotifyIconRecord, ownerWindow) == offsetof(NOTIFYICONDATAA, hWnd));
static_assert(offsetof(NotifyIconRecord, iconId) == offsetof(NOTIFYICONDATAA, uID));
static_assert(offsetof(NotifyIconRecord, flags) == offsetof(NOTIFYICONDATAA, uFlags));
static_assert(offsetof(NotifyIconRecord, callbackMessage) ==
              offsetof(NOTIFYICONDATAA, uCallbackMessage));
static_assert(offsetof(NotifyIconRecord, icon) == offsetof(NOTIFYICONDATAA, hIcon));
static_assert(offsetof(NotifyIconRecord, tip) == offsetof(NOTIFYICONDATAA, szTip));
static_assert(offsetof(NotifyIconRecord, state) == offsetof(NOTIFYICONDATAA, dwState));
static_assert(offsetof(NotifyIconRecord, balloonText) == offsetof(NOTIFYICONDATAA, szInfo));
static_assert(offsetof(NotifyIconRecord, balloonTimeout) == offsetof(NOTIFYICONDATAA, uTimeout));
static_assert(offsetof(NotifyIconRecord, balloonTitle) == offsetof(NOTIFYICONDATAA, szInfoTitle));
static_assert(offsetof(NotifyIconRecord, balloonIconFlags) ==
              offsetof(NOTIFYICONDATAA, dwInfoFlags));
#ifndef _WIN64
// With 4-byte handles there is no padding: 24 bytes up to and including the icon, 128 of tip, 8 of
// state and mask, 256 of text, 4 of time-out, 64 of title and 4 of balloon flags make 488.
static_assert(sizeof(NotifyIconRecord) == 488);
#endif

namespace {

// Names of the window properties through which setEventHandler passes its data to
// TrayProcedure::run. removeIcon must remove each one that is set, or the handler property would
// go on pointing into this object.
constexpr const wchar_t* kOldProcProperty = L"WinProc";
constexpr const wchar_t* kCallbackProperty = L"CallbackMessage";
constexpr const wchar_t* kTaskbarCreatedProperty = L"TaskbarCreatedMessage";
constexpr const wchar_t* kHandlerProperty = L"Exec Event";
constexpr UINT kDefaultBalloonTimeout = 3000;
// Stands in the record from addIcon until the first showBalloon replaces it.
constexpr UINT kAddBalloonTimeout = 10000;

HWND hwnd(void* window) {
    return static_cast<HWND>(window);
}

// Copies `text` into a zero-terminated array of `arraySize` bytes, cut to at most arraySize - 1
// bytes at a character boundary, so no half of a double-byte character is left at the end.
template <std::size_t arraySize>
void copyCut(char (&array)[arraySize], std::string_view text) {
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t width = gbkCharLength(text, length);
        // One byte is kept for the terminating zero. For the 128-byte tip, 64 double-byte
        // characters stop at 63: 126 + 2 is more than 127, so 126 bytes are copied.
        if (length + width > arraySize - 1) {
            break;
        }
        length += width;
    }
    // Clearing the whole array both terminates the text and wipes the rest of a longer earlier
    // one.
    std::memset(array, 0, arraySize);
    std::memcpy(array, text.data(), length);
}

template <std::size_t wideSize, std::size_t arraySize>
void copyWide(WCHAR (&target)[wideSize], const char (&source)[arraySize]) {
    // A GBK character takes one or two bytes and becomes one UTF-16 unit, so a target with at
    // least as many units as the source has bytes does not shorten the text.
    static_assert(wideSize >= arraySize);
    // strnlen stops at the array's end even if no zero is found there.
    const std::u16string text = gbkToUtf16(std::string_view(source, strnlen(source, arraySize)));
    const std::size_t length = std::min(text.size(), wideSize - 1);
    std::memset(target, 0, sizeof(target));
    std::memcpy(target, text.data(), length * sizeof(WCHAR));
}

// Whether `image` holds a whole icon image: a PNG (which the system checks itself against the
// given size) or a bitmap header whose colour table, colour bits and mask fit into the bytes. The
// system's icon loader trusts the bitmap header and would read past a short image.
bool holdsWholeIconImage(std::span<const unsigned char> image) {
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (image.size() >= sizeof(kPngSignature) &&
        std::memcmp(image.data(), kPngSignature, sizeof(kPngSignature)) == 0) {
        return true;
    }
    if (image.size() < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    BITMAPINFOHEADER header;
    // Copied out because the image may start at any offset in the file, unaligned for the
    // structure.
    std::memcpy(&header, image.data(), sizeof(header));
    const LONG height = header.biHeight / 2;  // colour rows, then as many mask rows
    const WORD bits = header.biBitCount;
    // The limits come before the size sum: they make width and height positive, so the conversions
    // to unsigned below keep their values. A header longer than BITMAPINFOHEADER is accepted if it
    // fits into the bytes.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > image.size() ||
        header.biWidth <= 0 || header.biWidth > 1024 || height <= 0 || height > 1024 ||
        header.biPlanes != 1 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return false;
    }
    // With biClrUsed 0, an image of up to 8 bits has a full table, such as 256 colours for 8 bits;
    // deeper images have none.
    const std::uint64_t colours =
        header.biClrUsed != 0 ? header.biClrUsed : (bits <= 8 ? 1u << bits : 0u);
    auto rowBytes = [&](std::uint64_t bitsPerPixel) {
        // Rows are padded to whole 4-byte units: 16 pixels take 64 bytes at 32 bits and 4 bytes,
        // not 2, in the 1-bit mask.
        return (static_cast<std::uint64_t>(header.biWidth) * bitsPerPixel + 31) / 32 * 4;
    };
    // A 16x16 image at 32 bits needs 40 + 0 + 64 * 16 + 4 * 16 = 1128 bytes. The sum is 64 bits
    // wide, so a huge biClrUsed cannot wrap it to a small number.
    const std::uint64_t needed =
        header.biSize + colours * 4 + rowBytes(bits) * height + rowBytes(1) * height;
    return needed <= image.size();
}

// The icon of image `index` of an icon file, made `size` pixels wide and high (0: the image's own
// size); null when the bytes hold no such image.
HICON iconFromFile(std::span<const unsigned char> iconFile, int index, int size, int* width,
                   int* height) {
    // Header: reserved 0, type 1 (icon), image count; then 16-byte directory entries.
    auto word = [&](std::size_t at) { return iconFile[at] | (iconFile[at + 1] << 8); };
    auto dword = [&](std::size_t at) {
        return static_cast<std::uint32_t>(word(at)) | static_cast<std::uint32_t>(word(at + 2))
                                                          << 16;
    };
    // The size test stands before the reads of the header, since word does not check its range.
    if (index < 0 || iconFile.size() < 6 || word(0) != 0 || word(2) != 1 || index >= word(4)) {
        return nullptr;
    }
    // Image 2 has its entry at 6 + 32 = 38, so the file must have at least 54 bytes, whatever
    // count the header gives.
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(index);
    if (entry + 16 > iconFile.size()) {
        return nullptr;
    }
    // The directory has one byte for each side, and 0 stands for 256.
    const int imageWidth = iconFile[entry] == 0 ? 256 : iconFile[entry];
    const int imageHeight = iconFile[entry + 1] == 0 ? 256 : iconFile[entry + 1];
    const std::uint64_t bytes = dword(entry + 8);
    const std::uint64_t offset = dword(entry + 12);
    // Both values come from 32-bit fields but are held in 64 bits, so their sum cannot wrap past
    // this test.
    if (bytes == 0 || offset + bytes > iconFile.size()) {
        return nullptr;
    }
    const std::span<const unsigned char> image = iconFile.subspan(offset, bytes);
    if (!holdsWholeIconImage(image)) {
        return nullptr;
    }
    // The outputs are written only once the image has passed the checks; on an earlier return the
    // caller's variables keep their old values.
    if (width) {
        *width = imageWidth;
    }
    if (height) {
        *height = imageHeight;
    }
    // The call only reads the bytes.
    return CreateIconFromResourceEx(const_cast<PBYTE>(image.data()), static_cast<DWORD>(bytes),
                                    TRUE, 0x00030000, size > 0 ? size : imageWidth,
                                    size > 0 ? size : imageHeight, LR_DEFAULTCOLOR);
}

// The notification area's icon from an icon file: the image for the small-icon size at the
// system's DPI (the notification area's), shrunk to that size when the file has no such image.
HICON smallIconFromFile(std::span<const unsigned char> iconFile) {
    const int size = GetSystemMetrics(SM_CXSMICON);
    return iconFromFile(iconFile, iconImageForSize(iconFile, size), size, nullptr, nullptr);
}

}  // namespace

// The procedure put in place of the owner's own. It has no TrayIcon pointer and works only from
// the window's properties.
struct TrayIcon::TrayProcedure {
    // No exception may leave a window procedure: a failing handler loses only its event.
    static void deliver(const EventHandler& handler, int eventCode) {
        try {
            // A copy: the handler may remove the icon and register itself again meanwhile.
            const EventHandler call = handler;
            call(eventCode);
        } catch (...) {
        }
    }

    static LRESULT CALLBACK run(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // All properties are read before the handler is called, because the handler may call
        // removeIcon, which removes them; the old procedure is still needed afterwards for
        // WM_DESTROY.
        const auto oldProc = reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcProperty));
        const auto callback =
            static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(window, kCallbackProperty)));
        const auto taskbarCreated = static_cast<UINT>(
            reinterpret_cast<UINT_PTR>(GetPropW(window, kTaskbarCreatedProperty)));
        const auto* handler = static_cast<const EventHandler*>(GetPropW(window, kHandlerProperty));
        const bool hasHandler = handler && *handler;

        // A missing property reads as 0. The tests against 0 keep WM_NULL, which is message 0,
        // from passing as an icon event.
        if (hasHandler &&
            ((callback && message == callback) || (taskbarCreated && message == taskbarCreated))) {
            // For the icon's message lParam is the mouse message itself, such as 513. While a
            // handler is set, these two messages end here and do not reach the owner's old
            // procedure.
            deliver(*handler,
                    message == callback ? static_cast<int>(lParam) : kTaskbarCreatedEvent);
            return 0;
        }
        // The handler is told first, then the message goes on, so that the owner still does its
        // own clean-up.
        if (hasHandler && message == WM_DESTROY) {
            deliver(*handler, kOwnerDestroyedEvent);
        }
        if (oldProc) {
            return CallWindowProcW(oldProc, window, message, wParam, lParam);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

TrayIcon::TrayIcon(WindowHandle notifyToolbar)
    : ownerThread_(GetCurrentThreadId()), notifyToolbar_(notifyToolbar) {
    // The shell broadcasts this message when it has created a taskbar, for instance after Explorer
    // restarts; icons added before are gone then.
    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
}

bool TrayIcon::onOwnerThread() const {
    return GetCurrentThreadId() == ownerThread_;
}

// removeIcon also takes the handler property off the window, which points to handler_ and must not
// outlive it. The image is destroyed last, since the record sent with the removal still names it.
TrayIcon::~TrayIcon() {
    notifyToolbar_ = nullptr;
    removeIcon();
    if (ownedIcon_) {
        DestroyIcon(static_cast<HICON>(ownedIcon_));
    }
}

// Sends the whole record with `message` (NIM_ADD, NIM_MODIFY or NIM_DELETE); false when the shell
// refuses.
bool TrayIcon::notify(std::uint32_t message) {
    // The record keeps GBK texts; the shell gets them as UTF-16, so they read the same whatever
    // the system's code page.
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = hwnd(iconData_.ownerWindow);
    data.uID = iconData_.iconId;
    data.uFlags = iconData_.flags;
    data.uCallbackMessage = iconData_.callbackMessage;
    data.hIcon = static_cast<HICON>(iconData_.icon);
    copyWide(data.szTip, iconData_.tip);
    data.dwState = iconData_.state;
    data.dwStateMask = iconData_.stateMask;
    copyWide(data.szInfo, iconData_.balloonText);
    data.uTimeout = iconData_.balloonTimeout;
    copyWide(data.szInfoTitle, iconData_.balloonTitle);
    data.dwInfoFlags = iconData_.balloonIconFlags;
    return Shell_NotifyIconW(message, &data) != FALSE;
}

bool TrayIcon::addIcon(WindowHandle owner, std::span<const unsigned char> iconFile,
                       std::string_view tip) {
    if (!onOwnerThread() || !IsWindow(hwnd(owner))) {
        return false;
    }
    HICON created = nullptr;
    HICON icon = nullptr;
    if (!iconFile.empty()) {
        created = smallIconFromFile(iconFile);
        icon = created;
    } else {
        // This icon belongs to the window, so `created` stays null and it is not destroyed here.
        icon = reinterpret_cast<HICON>(SendMessageW(hwnd(owner), WM_GETICON, ICON_SMALL, 0));
    }
    // The owner is stored before the shell is asked, so setEventHandler can subclass it even when
    // the icon could not be added.
    ownerWindow_ = owner;
    iconData_.size = sizeof(NotifyIconRecord);
    iconData_.ownerWindow = owner;
    iconData_.iconId = kIconId;
    iconData_.flags = kIconFlags;
    iconData_.callbackMessage = kCallbackMessage;
    iconData_.balloonTimeout = kAddBalloonTimeout;
    copyCut(iconData_.tip, tip);
    iconData_.icon = icon;
    if (ownedIcon_) {
        DestroyIcon(static_cast<HICON>(ownedIcon_));
    }
    ownedIcon_ = created;
    return notify(NIM_ADD);
}

bool TrayIcon::removeIcon() {
    if (!onOwnerThread()) {
        return false;
    }
    // Skipped when no handler was ever set or the procedure is already restored, so a second call
    // only repeats the request to the shell.
    if (oldWindowProc_) {
        HWND owner = hwnd(ownerWindow_);
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldWindowProc_));
        RemovePropW(owner, kOldProcProperty);
        RemovePropW(owner, kCallbackProperty);
        RemovePropW(owner, kTaskbarCreatedProperty);
        RemovePropW(owner, kHandlerProperty);
    }
    // Only the member is cleared: iconData_.ownerWindow must keep its value, because the shell
    // finds the icon to delete by window and id.
    ownerWindow_ = nullptr;
    oldWindowProc_ = nullptr;
    // The flags include NIF_INFO, so a text left here would show again as a balloon at the next
    // addIcon.
    std::memset(iconData_.balloonText, 0, sizeof(iconData_.balloonText));
    std::memset(iconData_.balloonTitle, 0, sizeof(iconData_.balloonTitle));
    return notify(NIM_DELETE);
}

// Window and id identify the icon, so this works only because each copy uses the same kIconId. It
// touches no object and has no thread check.
bool TrayIcon::removeIconLeftBy(WindowHandle owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = hwnd(owner);
    data.uID = kIconId;
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool TrayIcon::setTip(std::string_view tip) {
    if (!onOwnerThread()) {
        return false;
    }
    copyCut(iconData_.tip, tip);
    return notify(NIM_MODIFY);
}

bool TrayIcon::showBalloon(std::string_view title, std::string_view text, std::uint32_t iconFlags,
                           std::uint32_t timeoutMs) {
    if (!onOwnerThread()) {
        return false;
    }
    iconData_.balloonIconFlags = iconFlags;
    copyCut(iconData_.balloonTitle, title);
    copyCut(iconData_.balloonText, text);
    iconData_.balloonTimeout = timeoutMs != 0 ? timeoutMs : kDefaultBalloonTimeout;
    return notify(NIM_MODIFY);
}

// The new image is tried on the shell first and the old one destroyed only after it was accepted,
// so the icon in the record is always one that still exists.
bool TrayIcon::setIcon(std::span<const unsigned char> iconFile) {
    if (!onOwnerThread()) {
        return false;
    }
    const HICON icon = smallIconFromFile(iconFile);
    if (!icon) {
        return false;
    }
    void* const previous = iconData_.icon;
    const std::uint32_t previousFlags = iconData_.flags;
    iconData_.flags = kIconFlags;
    iconData_.icon = icon;
    if (!notify(NIM_MODIFY)) {
        // The shell kept the old image; so does the record.
        iconData_.icon = previous;
        iconData_.flags = previousFlags;
        DestroyIcon(icon);
        return false;
    }
    // Null when the previous image was the owner window's own icon, which is not ours to destroy.
    if (ownedIcon_) {
        DestroyIcon(static_cast<HICON>(ownedIcon_));
    }
    ownedIcon_ = icon;
    return true;
}

TrayIcon::IconHandle TrayIcon::iconFromBytes(std::span<const unsigned char> iconFile, int index,
                                             int* width, int* height) const {
    return iconFromFile(iconFile, index, 0, width, height);
}

void TrayIcon::setEventHandler(EventHandler handler, bool hasHandler) {
    HWND owner = hwnd(ownerWindow_);
    if (!onOwnerThread() || !IsWindow(owner)) {
        return;
    }
    handler_ = hasHandler ? std::move(handler) : EventHandler();
    // The procedure is swapped only once. On a second swap the "old" procedure would be run
    // itself, and each message passed on would call it again without end.
    if (!oldWindowProc_) {
        oldWindowProc_ = reinterpret_cast<void*>(SetWindowLongPtrW(
            owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TrayProcedure::run)));
    }
    SetPropW(owner, kOldProcProperty, oldWindowProc_);
    SetPropW(owner, kCallbackProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(kCallbackMessage)));
    SetPropW(owner, kTaskbarCreatedProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(taskbarCreatedMessage_)));
    // The property holds the address of the member, not a copy, so a later call that assigns
    // handler_ takes effect at once. Without a handler the icon's messages go on to the old
    // procedure.
    if (handler_) {
        SetPropW(owner, kHandlerProperty, &handler_);
    } else {
        RemovePropW(owner, kHandlerProperty);
    }
}

NotifyIconRecord TrayIcon::iconData() const {
    return iconData_;
}

}  // namespace vextral
