/*
 * Exercises TrayIcon on real windows of the test process. The fixture gives each of its tests a
 * hidden owner window and a TrayIcon; the tests add an icon, change it, and read the outcome back
 * through iconData, the window's properties and its window procedure. Mouse and taskbar events are
 * sent to the owner by hand, so the handler runs before SendMessageW returns. An icon has to be
 * added before a handler is set, and removed before its owner is destroyed, except where
 * destruction itself is tested. The last test needs no icon and works on a toolbar instead.
 */
#include "tray/tray_icon.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tray/icon_directory.h"
#include "tray/tray_icons.h"

namespace vextral {
namespace {

// Stands for the owner's own window procedure: whatever the subclassing passes on ends in the
// default handling, where a test can see its effect, such as a changed caption.
LRESULT CALLBACK ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createOwner() {
    // Registered on the first call only, since a second registration of the same class name in one
    // process fails, and many tests create an owner.
    static const ATOM windowClass = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = ownerProcedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = L"ShellbaseTrayOwner";
        return RegisterClassW(&description);
    }();
    return CreateWindowExW(0, MAKEINTATOM(windowClass), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                           100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Reads a text field up to its terminating zero, so the field has to hold one.
std::string record(const char* array) {
    return std::string(array);
}

// The owner is created with the fixture object, before SetUp runs; SetUp then ends the test at
// once if there is no window to work on.
class TrayIconTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(owner, nullptr); }
    void TearDown() override {
        // The icon goes first, because removeIcon puts the owner's window procedure back and takes
        // its properties off, which needs a living window.
        tray.removeIcon();
        DestroyWindow(owner);
    }

    bool addIdle(std::string_view tip = "Vextral") {
        return tray.addIcon(owner, idleTrayIcon(), tip);
    }

    HWND owner = createOwner();
    TrayIcon tray;
};

TEST_F(TrayIconTest, AddIconRefusesAHandleThatIsNoWindow) {
    // A handle that was real a moment ago, rather than an invented number. The refusal must also
    // leave the record without owner and image.
    HWND destroyed = createOwner();
    DestroyWindow(destroyed);
    EXPECT_FALSE(tray.addIcon(destroyed, idleTrayIcon(), "Vextral"));
    EXPECT_EQ(tray.iconData().ownerWindow, nullptr);
    EXPECT_EQ(tray.iconData().icon, nullptr);
}

TEST_F(TrayIconTest, AddIconFillsTheShell50Record) {
    ASSERT_TRUE(addIdle());
    const NotifyIconRecord data = tray.iconData();
    EXPECT_EQ(data.size, sizeof(NotifyIconRecord));
    // The 64-bit record is 16 bytes longer: its two handles take 8 bytes instead of 4, and each
    // needs 4 bytes of padding before it.
    EXPECT_EQ(data.size, sizeof(void*) == 4 ? 488u : 504u);
    EXPECT_EQ(data.ownerWindow, owner);
    EXPECT_EQ(data.iconId, 1u);
    EXPECT_EQ(data.flags, 0x17u);
    // The number the shell sends to the owner for this icon; the event tests below send it
    // themselves.
    EXPECT_EQ(data.callbackMessage, 11685u);
    EXPECT_EQ(data.balloonTimeout, 10000u);
    EXPECT_NE(data.icon, nullptr);
    EXPECT_EQ(record(data.tip), "Vextral");
}

TEST_F(TrayIconTest, TextsAreCutToTheirByteLimitsAtCharacterBoundaries) {
    // Longer than the tip can hold: 127 bytes stay, which leaves room for the terminating zero in
    // a field of 128.
    const std::string ascii200(200, 't');
    ASSERT_TRUE(addIdle(ascii200));
    EXPECT_EQ(record(tray.iconData().tip), std::string(127, 't'));

    // 126 bytes and a double-byte character: the character does not fit whole and is left out.
    EXPECT_TRUE(tray.setTip(std::string(126, 'a') + "连"));
    EXPECT_EQ(record(tray.iconData().tip), std::string(126, 'a'));
    // One byte less in front, and the character fits: 125 + 2 = 127.
    EXPECT_TRUE(tray.setTip(std::string(125, 'a') + "连"));
    EXPECT_EQ(record(tray.iconData().tip), std::string(125, 'a') + "连");

    // No timeout is passed, so the record must show the default of 3000. Title and text are cut at
    // 63 and 255 bytes.
    ASSERT_TRUE(
        tray.showBalloon(std::string(100, 'T'), std::string(300, 'x'), TrayIcon::kBalloonInfo));
    NotifyIconRecord data = tray.iconData();
    EXPECT_EQ(record(data.balloonTitle), std::string(63, 'T'));
    // The count is limited to the field's 256 bytes, so a missing terminating zero shows up as a
    // wrong length instead of a read into the next field.
    EXPECT_EQ(std::string(data.balloonText, strnlen(data.balloonText, 256)), std::string(255, 'x'));
    EXPECT_EQ(data.balloonTimeout, 3000u);
    EXPECT_EQ(data.balloonIconFlags, 1u);

    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "通知";  // 160 bytes
    ASSERT_TRUE(tray.showBalloon("Vextral", chinese, TrayIcon::kBalloonWarning, 5000));
    // The variable is a copy of the record, so it has to be read again after each balloon.
    data = tray.iconData();
    EXPECT_EQ(record(data.balloonText), chinese);
    EXPECT_EQ(record(data.balloonTitle), "Vextral");
    EXPECT_EQ(data.balloonTimeout, 5000u);

    ASSERT_TRUE(tray.showBalloon("", "", TrayIcon::kBalloonNoIcon));  // removes the balloon
    EXPECT_EQ(record(tray.iconData().balloonText), "");
}

// The notification area shows small icons: added and changed images are made at that size from
// the file's image of that size, not shrunk by the shell from the largest.
TEST_F(TrayIconTest, IconsAreMadeAtTheSmallIconSize) {
    // The small-icon size depends on the display's scaling, so it is asked for and not written as
    // 16.
    const int size = GetSystemMetrics(SM_CXSMICON);
    const auto widthOf = [](void* icon) {
        ICONINFO info{};
        // GetIconInfo creates two bitmaps that the caller has to delete, the colour one and the
        // mask. The -1 on failure can't equal a system size, so the comparison fails.
        if (!GetIconInfo(static_cast<HICON>(icon), &info)) {
            return -1;
        }
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return static_cast<int>(colour.bmWidth);
    };
    ASSERT_TRUE(addIdle());
    EXPECT_EQ(widthOf(tray.iconData().icon), size);
    ASSERT_TRUE(tray.setIcon(runningTrayIcon()));
    EXPECT_EQ(widthOf(tray.iconData().icon), size);
}

// Feeds setIcon damaged copies of a good icon file and checks after each that the handle in the
// record is still the old one. The damage has to hit the very image setIcon would choose, or it
// would go unnoticed.
TEST_F(TrayIconTest, FailedSetIconKeepsTheOldImage) {
    ASSERT_TRUE(addIdle());
    void* const idle = tray.iconData().icon;

    // The image setIcon takes: the one for the small-icon size.
    const std::span<const unsigned char> running = runningTrayIcon();
    const int size = GetSystemMetrics(SM_CXSMICON);
    const int index = iconImageForSize(running, size);
    ASSERT_GE(index, 0);
    // The directory is a header of 6 bytes and then 16 bytes for each image, so the entry of image
    // 5 starts at 6 + 80 = 86.
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(index);
    // Reads four bytes with the lowest first, the byte order of icon files.
    auto dword = [&](std::size_t at) {
        return static_cast<std::uint32_t>(running[at] | running[at + 1] << 8 |
                                          running[at + 2] << 16 | running[at + 3] << 24);
    };
    // Within an entry the image's length is at byte 8 and its offset in the file at byte 12.
    const std::uint32_t imageSize = dword(entry + 8);
    const std::uint32_t imageOffset = dword(entry + 12);
    const auto putSize = [&](std::vector<unsigned char>& bytes, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[entry + 8 + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(value >> (8 * i));
        }
    };

    // Keeps only the header and six entries, 6 + 96 = 102 bytes, so every offset in the directory
    // points past the end.
    std::vector<unsigned char> noImageData(running.begin(), running.begin() + 6 + 6 * 16);
    std::vector<unsigned char> pastTheEnd(running.begin(), running.end());
    putSize(pastTheEnd, static_cast<std::uint32_t>(running.size()));  // more than the file holds
    std::vector<unsigned char> tooSmall(running.begin(), running.end());
    putSize(tooSmall, 8);  // an image of 8 bytes cannot even hold a bitmap header
    std::vector<unsigned char> zeroedImage(running.begin(), running.end());
    // The directory stays right and only the image is blanked, so the length checks pass and the
    // bitmap header itself has to be rejected.
    std::fill(zeroedImage.begin() + imageOffset, zeroedImage.begin() + imageOffset + imageSize, 0);
    // For a 16-pixel image a mask row is (16 + 31) / 32 * 4 = 4 bytes, so the 16 rows take 64
    // bytes off the length.
    std::vector<unsigned char> shortBitmap(running.begin(), running.end());
    // The mask rows (one bit a pixel, rows of whole 32-bit words) are missing.
    putSize(shortBitmap, imageSize - static_cast<std::uint32_t>(size * ((size + 31) / 32 * 4)));
    const std::vector<unsigned char> notAnIcon = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o'};
    const std::vector<std::vector<unsigned char>> broken = {
        {}, notAnIcon, noImageData, pastTheEnd, tooSmall, zeroedImage, shortBitmap};
    for (const auto& bytes : broken) {
        EXPECT_FALSE(tray.setIcon(bytes)) << bytes.size();
        EXPECT_EQ(tray.iconData().icon, idle);
    }

    // The undamaged bytes are accepted by the same object, so the refusals above come from the
    // damage, and a failed call doesn't block a later one.
    EXPECT_TRUE(tray.setIcon(running));
    EXPECT_NE(tray.iconData().icon, idle);
    EXPECT_NE(tray.iconData().icon, nullptr);
}

// The idle icon's six images run from the largest to the smallest. The caller owns the returned
// handle and destroys it.
TEST_F(TrayIconTest, IconFromBytesTakesTheChosenImageAndItsSize) {
    const struct {
        int index;
        int size;
    } cases[] = {{0, 48}, {1, 40}, {2, 32}, {3, 24}, {4, 20}, {5, 16}};
    for (const auto& c : cases) {
        int width = 0;
        int height = 0;
        HICON icon =
            static_cast<HICON>(tray.iconFromBytes(idleTrayIcon(), c.index, &width, &height));
        ASSERT_NE(icon, nullptr) << c.index;
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(colour.bmWidth, c.size);
        EXPECT_EQ(colour.bmBitsPixel, 32);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // Six images have the indexes 0 to 5, so both neighbours of that range give null.
    EXPECT_EQ(tray.iconFromBytes(idleTrayIcon(), 6, nullptr, nullptr), nullptr);
    EXPECT_EQ(tray.iconFromBytes(idleTrayIcon(), -1, nullptr, nullptr), nullptr);
}

// Follows the subclassing from start to end: the properties kept on the owner, the events handed
// to the handler, other messages passed on, and everything undone by removeIcon.
TEST_F(TrayIconTest, EventHandlerGetsTheIconsEventsThroughTheSubclassedOwner) {
    const auto originalProc = GetWindowLongPtrW(owner, GWLP_WNDPROC);
    ASSERT_TRUE(addIdle());
    std::vector<int> events;
    tray.setEventHandler([&](int code) { events.push_back(code); });

    // The original procedure is kept on the window itself, so that messages can be passed on and
    // the procedure put back.
    EXPECT_EQ(GetPropW(owner, L"WinProc"), reinterpret_cast<HANDLE>(originalProc));
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(owner, L"CallbackMessage")), 11685u);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(owner, L"TaskbarCreatedMessage")),
              tray.taskbarCreatedMessage());
    EXPECT_NE(GetPropW(owner, L"Exec Event"), nullptr);
    EXPECT_NE(tray.taskbarCreatedMessage(), 0u);
    // Windows gives every caller the same number for the same registered name, so the test can ask
    // for it separately.
    EXPECT_EQ(tray.taskbarCreatedMessage(), RegisterWindowMessageW(L"TaskbarCreated"));

    EXPECT_EQ(SendMessageW(owner, 11685, 1, TrayIcon::kLeftButtonDown), 0);
    SendMessageW(owner, 11685, 1, TrayIcon::kRightButtonDown);
    SendMessageW(owner, tray.taskbarCreatedMessage(), 0, 0);
    // Not an event of the icon, so it has to reach the original procedure; the caption read back
    // below proves that it did.
    SendMessageW(owner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"passed on"));
    EXPECT_EQ(events, (std::vector<int>{513, 516, 1120}));
    wchar_t caption[32] = {};
    GetWindowTextW(owner, caption, 32);
    EXPECT_STREQ(caption, L"passed on");

    ASSERT_TRUE(tray.removeIcon());
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), originalProc);
    EXPECT_EQ(GetPropW(owner, L"WinProc"), nullptr);
    EXPECT_EQ(GetPropW(owner, L"Exec Event"), nullptr);
    // With the icon removed the same message goes to the default handling, and the list stays at
    // three events.
    SendMessageW(owner, 11685, 1, TrayIcon::kLeftButtonDown);
    EXPECT_EQ(events.size(), 3u);
}

// Removes and adds the icon while the handler is still running inside the subclassed procedure, as
// a program does when the taskbar is created anew.
TEST_F(TrayIconTest, ReAddingFromTheHandlerNeverNestsTheSubclassing) {
    const auto originalProc = GetWindowLongPtrW(owner, GWLP_WNDPROC);
    ASSERT_TRUE(addIdle());
    int reAdds = 0;
    // A named std::function, because the handler has to install itself again after removeIcon.
    std::function<void(int)> handler = [&](int code) {
        if (code == TrayIcon::kTaskbarCreatedEvent) {
            ++reAdds;
            tray.removeIcon();
            tray.addIcon(owner, runningTrayIcon(), "Vextral");
            tray.setEventHandler(handler);
        }
    };
    tray.setEventHandler(handler);
    const auto subclassed = GetWindowLongPtrW(owner, GWLP_WNDPROC);
    SendMessageW(owner, tray.taskbarCreatedMessage(), 0, 0);
    // The second round shows nesting left by the first: the handler would be called too often, or
    // "WinProc" would hold the subclass procedure in place of the original.
    SendMessageW(owner, tray.taskbarCreatedMessage(), 0, 0);
    EXPECT_EQ(reAdds, 2);
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), subclassed);
    EXPECT_EQ(GetPropW(owner, L"WinProc"), reinterpret_cast<HANDLE>(originalProc));
    EXPECT_EQ(tray.iconData().ownerWindow, owner);
}

TEST_F(TrayIconTest, OwnerDestructionIsReportedAndPassedOn) {
    ASSERT_TRUE(addIdle());
    std::vector<int> events;
    tray.setEventHandler([&](int code) { events.push_back(code); });
    // DestroyWindow sends its messages directly, so the event is in the list when it returns.
    // TearDown's own DestroyWindow then finds no window and fails, which nothing checks.
    DestroyWindow(owner);
    EXPECT_EQ(events, std::vector<int>{TrayIcon::kOwnerDestroyedEvent});
    EXPECT_FALSE(IsWindow(owner));
}

TEST_F(TrayIconTest, WithoutAHandlerEventsAreNotDelivered) {
    ASSERT_TRUE(addIdle());
    int calls = 0;
    // With false as the second argument the handler is not installed, even though one is given.
    tray.setEventHandler([&](int) { ++calls; }, false);
    EXPECT_EQ(GetPropW(owner, L"Exec Event"), nullptr);
    SendMessageW(owner, 11685, 1, TrayIcon::kLeftButtonDown);
    EXPECT_EQ(calls, 0);
}

// The toolbar operations, on a toolbar of this process standing in for the shell's.
TEST(TrayIconToolbar, ReadsAndChangesButtonsOfTheNotificationToolbar) {
    // The toolbar's window class has to be registered before CreateWindowExW can use it.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    HWND parent = createOwner();
    HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | TBSTYLE_LIST, 0, 0,
                                   200, 30, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(toolbar, nullptr);
    // A toolbar made with CreateWindowExW must be told the size of TBBUTTON before any button is
    // added.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const wchar_t* labels[] = {L"Vextral", L"连接"};
    TBBUTTON buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        buttons[i].iBitmap = I_IMAGENONE;
        // The command ids 100 and 101 differ from the indexes 0 and 1, so code that mixes them up
        // fails. TrayIcon takes indexes, while the TB_ISBUTTON messages below take ids.
        buttons[i].idCommand = 100 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON;
        buttons[i].iString = reinterpret_cast<INT_PTR>(labels[i]);
    }
    ASSERT_TRUE(SendMessageW(toolbar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons)));

    TrayIcon tray(toolbar);
    EXPECT_EQ(tray.buttonCount(false), 2);
    EXPECT_EQ(tray.buttonCommandId(1), 101);
    EXPECT_EQ(tray.buttonCommandId(5), -1);
    EXPECT_EQ(tray.buttonText(0), "Vextral");
    EXPECT_EQ(tray.buttonText(1), "连接");

    EXPECT_TRUE(tray.hideButton(0));
    EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONHIDDEN, 100, 0));
    EXPECT_TRUE(tray.showButton(0));
    EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONHIDDEN, 100, 0));
    EXPECT_TRUE(tray.disableButton(1));
    EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONENABLED, 101, 0));
    EXPECT_TRUE(tray.enableButton(1));
    EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONENABLED, 101, 0));

    EXPECT_TRUE(tray.deleteButton(0));
    EXPECT_EQ(tray.buttonCount(false), 1);
    // Deleting the first button moves the second one to index 0, and it keeps its command id.
    EXPECT_EQ(tray.buttonCommandId(0), 101);
    DestroyWindow(parent);
}

}  // namespace
}  // namespace vextral
