// The custom server editor under Wine: opened beside the main window by 图片框5, filled from the
// settings, saved by a press on 图片框3, and a bad line or a failed write answered with a message
// box.
#include "servers/custom_server_window_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/app_state.h"
#include "main_window/main_window_form.h"
#include "main_window/main_window_win.h"
#include "servers/custom_server_form.h"
#include "settings/memory_settings_store.h"
#include "support/owned_dialog_win.h"
#include "support/side_window_place_win.h"
#include "text/wide_text_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {
namespace {

// Finds one of the form's child controls by its enum value, through the dialog item id that
// customServerControlId gives it. The lookup gives null when the window has no such child.
HWND formControl(HWND window, CustomServerControl control) {
    return GetDlgItem(window, customServerControlId(control));
}

// A left button press on a control, as the mouse gives it.
void press(HWND control) {
    // Both messages are sent, not posted, so the control's handler has run before press returns.
    // The tests rely on this: they check the outcome on the next line without running a message
    // loop.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// What a message box showed.
struct SeenMessageBox {
    std::string caption;
    std::string text;
    bool exclamationIcon = false;
};

// Callback for EnumChildWindows; `found` carries the address of a bool. It is set only on a match
// and is never cleared here, so the caller must start it as false. Returning FALSE ends the
// enumeration at the first match.
BOOL CALLBACK findExclamationIcon(HWND child, LPARAM found) {
    const HICON exclamation = LoadIconW(nullptr, IDI_EXCLAMATION);
    // The SS_ types are numbers in the low style bits, not separate flags, so the style has to be
    // masked before it is compared with SS_ICON.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == exclamation) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// Waits on a thread of its own for the message box owned by `owner`, reads it and closes it
// with OK.
class MessageBoxCloser {
  public:
    // Create this before the press that raises the box: the press does not return while the box is
    // open, so only another thread can answer it.
    explicit MessageBoxCloser(HWND owner)
        : thread_([this, owner] {
              HWND box = nullptr;
              // Looks again every 50 ms, up to 400 times, which is about 20 seconds. If no box has
              // come by then, the thread ends and shown_ stays false.
              for (int tries = 0; tries < 400 && !box; ++tries) {
                  Sleep(50);
                  box = findOwnedDialog(owner);
              }
              if (!box) {
                  return;
              }
              // Text, icon and caption are all read before the box is answered, because its
              // windows are destroyed once it closes.
              seen_.text = windowText(GetDlgItem(box, 0xFFFF));
              EnumChildWindows(box, &findExclamationIcon,
                               reinterpret_cast<LPARAM>(&seen_.exclamationIcon));
              seen_.caption = windowText(box);
              // Posted, so this thread does not wait for the box to handle it. The parameters are
              // those of a click notification from the OK button.
              PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              shown_ = true;
          }) {}
    // Covers a test that ends before it calls shown(). Destroying a std::thread that is still
    // joinable would terminate the program; after shown() it is no longer joinable and the join is
    // skipped.
    ~MessageBoxCloser() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // After the box has gone: what it showed (shown() false when none came).
    bool shown() {
        // Call this once, since joining a second time throws. The join also makes seen_, which has
        // no lock, ready to read, so call seen() only after shown().
        thread_.join();
        return shown_;
    }
    const SeenMessageBox& seen() const { return seen_; }

  private:
    SeenMessageBox seen_;
    std::atomic<bool> shown_{false};
    // Declared last because members are built in declaration order: the thread starts at once and
    // writes to seen_ and shown_, which must exist by then.
    std::thread thread_;
};

// Runs the real main window and the real editor over a settings store in memory. The tests act
// through clicks and window messages, then look at the windows, the stored text and the reload
// count.
class CustomServerWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // The main window of an earlier test posted WM_QUIT as it went; a message box would take
        // it as its end.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        ASSERT_TRUE(main.create());
        ShowWindow(main.handle(), SW_SHOWNORMAL);
        // The same click opens the editor and closes it again, so the tests use the picture box
        // for both.
        main.hooks.customServersClicked = [this] { main.toggleSideWindow(editor); };
    }

    void clickCustomServersPicture() {
        press(GetDlgItem(main.handle(), controlId(Control::图片框5)));
    }
    HWND editBox() const {
        return formControl(editor.handle(), CustomServerControl::自定义服务器编辑框);
    }
    void pressSave() { press(formControl(editor.handle(), CustomServerControl::图片框3)); }

    AppState app;
    MemorySettingsStore settings;
    // Counts the runs of the callback given to the editor: a successful save adds one, while a
    // refused save or a plain close adds none.
    int reloads = 0;
    MainWindow main{app, settings};
    // Declared after the main window, so it is destroyed first; its window is owned by the main
    // one.
    CustomServerWindow editor{settings, [this] { ++reloads; }};
};

TEST_F(CustomServerWindowTest, PictureBoxOpensTheFormBesideTheMainWindowAndClosesIt) {
    clickCustomServersPicture();
    HWND window = editor.handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), main.handle());
    EXPECT_EQ(windowText(window), "Vextral 自定义服务器");

    EXPECT_TRUE(standsBeside(main.handle(), window, 269, 302));

    RECT client{};
    GetClientRect(window, &client);
    for (const CustomServerControlLayout& layout : kCustomServerForm) {
        HWND control = formControl(window, layout.control);
        ASSERT_NE(control, nullptr);
        RECT box{};
        GetWindowRect(control, &box);
        // GetWindowRect gives screen coordinates but the layout is relative to the form. The RECT
        // is converted as two points: with the client area starting at (100, 50), a control at
        // (110, 70) becomes (10, 20).
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, layout.x);
        EXPECT_EQ(box.top, layout.y);
        EXPECT_EQ(box.right - box.left, layout.width);
        EXPECT_EQ(box.bottom - box.top, layout.height);
        EXPECT_LE(box.right, client.right) << "inside the client area";
        EXPECT_LE(box.bottom, client.bottom) << "inside the client area";
    }
    EXPECT_EQ(windowText(formControl(window, CustomServerControl::标签2)),
              "服务器列表：（一行一个）");

    clickCustomServersPicture();
    EXPECT_EQ(editor.handle(), nullptr);
    // A null handle() only shows that the editor let go of its window; the saved handle shows that
    // the window itself is gone.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(CustomServerWindowTest, OpeningShowsOneStoredServerPerLineWithTheCaretAtTheEnd) {
    const struct {
        const char* stored;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"a.example:7654| 服务器:8000", "a.example:7654\r\n 服务器:8000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.writeSetting("ServerCustom", c.stored);
        clickCustomServersPicture();
        ASSERT_NE(editor.handle(), nullptr);
        EXPECT_EQ(windowText(editBox()), c.shown);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(editBox(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        // The length is asked of the box, which counts characters as EM_GETSEL does. The size of
        // c.shown counts bytes and would be too large for the Chinese host. Start and end both at
        // the length mean a caret with nothing selected.
        const auto length = static_cast<DWORD>(GetWindowTextLengthW(editBox()));
        EXPECT_EQ(start, length);
        EXPECT_EQ(end, length);
        // Closes the editor so that the next round's click opens it again and reads the new
        // setting.
        clickCustomServersPicture();
        ASSERT_EQ(editor.handle(), nullptr);
    }
}

TEST_F(CustomServerWindowTest, SavingStoresTheCheckedListReloadsAndCloses) {
    settings.writeSetting("ServerCustom", "old:1");
    clickCustomServersPicture();
    ASSERT_NE(editor.handle(), nullptr);
    // Seven line breaks around three entries: the blank lines go, the second " b.example:2" is
    // dropped as a duplicate, and the leading space stays, which leaves " b.example:2|c:3".
    setWindowText(editBox(), "\r\n b.example:2\r\n\r\n\r\nc:3\r\n b.example:2\r\n\r\n");
    pressSave();
    EXPECT_EQ(settings.storedText("ServerCustom"), " b.example:2|c:3");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(editor.handle(), nullptr);

    // An emptied box stores no custom servers.
    clickCustomServersPicture();
    ASSERT_NE(editor.handle(), nullptr);
    setWindowText(editBox(), "");
    pressSave();
    EXPECT_EQ(settings.storedText("ServerCustom"), "");
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(editor.handle(), nullptr);
}

// A bad line, and a write the settings refuse: a message box says why, and the window stays open
// with the user's text while the old list stays stored.
TEST_F(CustomServerWindowTest, ARefusedSaveSaysWhyAndKeepsTheWindowAndTheText) {
    // In the first row the third line is bad too, having several colons, but the message names the
    // line of three spaces because it comes first.
    const struct {
        const char* title;
        std::string typed;
        std::optional<std::string> writeFailure;
        std::string message;
    } cases[] = {
        {"a bad line", "a.example:7654\r\n   \r\n[::1]:7654\r\n", std::nullopt,
         "请检查服务器格式，出错行：[   ]"},
        {"a failed write", "a.example:7654\r\n", "拒绝访问。", "保存失败：拒绝访问。"},
    };
    // Stored before the loop, while writes still succeed; both rounds must leave it untouched.
    settings.writeSetting("ServerCustom", "old:1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        clickCustomServersPicture();
        ASSERT_NE(editor.handle(), nullptr);
        setWindowText(editBox(), c.typed);
        settings.failWrites(c.writeFailure);

        // Takes the editor's handle as the owner to watch, so the editor has to be open already
        // and the save not yet pressed.
        MessageBoxCloser closer(editor.handle());
        pressSave();  // returns when the box has been closed
        ASSERT_TRUE(closer.shown());
        EXPECT_EQ(closer.seen().text, c.message);
        EXPECT_EQ(closer.seen().caption, "Vextral");
        EXPECT_TRUE(closer.seen().exclamationIcon);

        ASSERT_NE(editor.handle(), nullptr) << "the window stays open";
        EXPECT_EQ(windowText(editBox()), c.typed);
        EXPECT_EQ(settings.storedText("ServerCustom"), "old:1");
        EXPECT_EQ(reloads, 0);
        clickCustomServersPicture();
        ASSERT_EQ(editor.handle(), nullptr);
    }
}

TEST_F(CustomServerWindowTest, ClosingDropsUnsavedEditsAndReopeningRereadsTheSetting) {
    settings.writeSetting("ServerCustom", "a:1");
    clickCustomServersPicture();
    ASSERT_NE(editor.handle(), nullptr);
    setWindowText(editBox(), "b:2\r\n");
    SendMessageW(editor.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.handle(), nullptr);
    EXPECT_EQ(settings.storedText("ServerCustom"), "a:1");

    // A value that differs from both the old setting and the dropped edit, so the text shown after
    // reopening can only come from a fresh read.
    settings.writeSetting("ServerCustom", "c:3");
    clickCustomServersPicture();
    ASSERT_NE(editor.handle(), nullptr);
    EXPECT_EQ(windowText(editBox()), "c:3\r\n");
    EXPECT_EQ(reloads, 0);
}

}  // namespace
}  // namespace vextral
