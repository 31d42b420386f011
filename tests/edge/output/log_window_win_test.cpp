// The run log window under Wine: opened beside the main window from 运行状态标签, its form, the
// once-a-second refresh that appends only what is new, and the main window glued to its left once
// the user has activated it.
#include "edge/output/log_window_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "edge/output/log_window_form.h"
#include "main_window/main_window_form.h"
#include "main_window/main_window_win.h"
#include "settings/memory_settings_store.h"
#include "support/side_window_place_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {
namespace {

void press(HWND control) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

RECT placeOf(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return place;
}

std::string traceLine(int number) {
    return "[2026-12-16 10:12:36] 第" + std::to_string(number) + "行 edge started\r\n";
}

class LogWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        pumpMessages();
        ASSERT_TRUE(main.create());
        ShowWindow(main.handle(), SW_SHOWNORMAL);
        SetWindowPos(main.handle(), nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        main.hooks.statusClicked = [this] { main.toggleSideWindow(log); };
        main.closeOnMinimize(log);
    }

    void clickStatusLine() {
        press(GetDlgItem(main.handle(), controlId(Control::运行状态标签)));
        pumpMessages();
    }
    HWND logBox() const { return GetDlgItem(log.handle(), kLogBoxId); }
    // A tick of 时钟1 alone, and with the pieces of text it leaves to follow.
    void tickOnly() { SendMessageW(log.handle(), WM_TIMER, 1, 0); }
    void tick() {
        tickOnly();
        putWaitingPieces();
    }
    void putWaitingPieces() {
        const DWORD end = GetTickCount() + 20000;
        while (log.piecesWaiting() && GetTickCount() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            pumpMessages();
        }
        EXPECT_FALSE(log.piecesWaiting());
    }
    std::pair<DWORD, DWORD> selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(logBox(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    DWORD boxLength() const { return static_cast<DWORD>(GetWindowTextLengthW(logBox())); }
    // Fills the log to within a line or two of its capacity.
    void fillLogNearlyFull() {
        for (std::size_t filled = 0; filled < RunLog::kDefaultCapacity - 1000;) {
            const std::string line = traceLine(lines++);
            app.appendLog(line);
            filled += line.size();
        }
    }
    // Adds lines in small batches, a tick after each, until a tick has seen the log's front cut:
    // the box is up to date when the cut comes.
    void tickThroughACut() {
        for (std::size_t size = app.logText().size(), before = 0; size >= before;) {
            for (int i = 0; i < 50; ++i) {
                app.appendLog(traceLine(lines++));
            }
            tick();
            before = size;
            size = app.logText().size();
        }
    }
    void expectNewestLineInView() const {
        EXPECT_EQ(selection(), std::make_pair(boxLength(), boxLength()));
        const auto firstVisible = SendMessageW(logBox(), EM_GETFIRSTVISIBLELINE, 0, 0);
        const auto boxLines = SendMessageW(logBox(), EM_GETLINECOUNT, 0, 0);
        EXPECT_GT(firstVisible, boxLines - 30) << "the last lines are in view";
    }

    AppState app;
    MemorySettingsStore settings;
    MainWindow main{app, settings};
    LogWindow log{app};
    int lines = 0;  // lines added to the log so far
};

TEST_F(LogWindowTest, StatusLineOpensTheLogBesideTheMainWindowAndClosesIt) {
    app.appendLog(traceLine(1));
    clickStatusLine();
    HWND window = log.handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), main.handle());
    EXPECT_EQ(windowText(window), "Vextral 运行日志");
    EXPECT_TRUE(standsBeside(main.handle(), window, 600, 302));

    RECT box = placeOf(logBox());
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right - box.left, 586);
    EXPECT_EQ(box.bottom - box.top, 268);
    const LONG style = GetWindowLongW(logBox(), GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_EQ(windowText(logBox()), traceLine(1));

    // Typing changes nothing.
    SendMessageW(logBox(), WM_CHAR, 'x', 0);
    EXPECT_EQ(windowText(logBox()), traceLine(1));

    clickStatusLine();
    EXPECT_EQ(log.handle(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

// Moved to a screen of 144 DPI, the log takes the suggested outer place and lays 日志框 out at 1.5
// times its form's place and size, with a font 1.5 times as high.
TEST_F(LogWindowTest, ADpiChangeLaysTheLogOutAgain) {
    clickStatusLine();
    ASSERT_NE(log.handle(), nullptr);
    RECT suggested{500, 60, 500 + 900, 60 + 453};
    SendMessageW(log.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    const RECT outer = placeOf(log.handle());
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(outer.right, suggested.right);
    EXPECT_EQ(outer.bottom, suggested.bottom);
    RECT box = placeOf(logBox());
    MapWindowPoints(nullptr, log.handle(), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 6);
    EXPECT_EQ(box.top, 6);
    EXPECT_EQ(box.right - box.left, 879);
    EXPECT_EQ(box.bottom - box.top, 402);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(logBox(), WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    EXPECT_EQ(font.lfHeight, -18);
}
TEST_F(LogWindowTest, EachTickShowsWhatWasAddedWithTheNewestLineInView) {
    clickStatusLine();
    ASSERT_NE(log.handle(), nullptr);
    EXPECT_EQ(windowText(logBox()), "");

    std::string expected;
    for (int i = 0; i < 300; ++i) {
        app.appendLog(traceLine(i));
        expected += traceLine(i);
        if (i % 50 == 0) {
            tick();
        }
    }
    tick();
    EXPECT_EQ(windowText(logBox()), expected);
    EXPECT_EQ(selection(), std::make_pair(boxLength(), boxLength()));
    const auto firstVisible = SendMessageW(logBox(), EM_GETFIRSTVISIBLELINE, 0, 0);
    const auto lines = SendMessageW(logBox(), EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(firstVisible, lines - 30) << "the last lines are in view";

    // Nothing new: the user's place stays.
    SendMessageW(logBox(), EM_SETSEL, 0, 0);
    SendMessageW(logBox(), EM_SCROLLCARET, 0, 0);
    tick();
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{0}));
    EXPECT_EQ(SendMessageW(logBox(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // Emptied (the idle state), then a new run.
    app.clearLog();
    tick();
    EXPECT_EQ(windowText(logBox()), "");
    app.appendLog(traceLine(7));
    tick();
    EXPECT_EQ(windowText(logBox()), traceLine(7));
}

TEST_F(LogWindowTest, AFullLogShowsWhatTheCapKeeps) {
    clickStatusLine();
    ASSERT_NE(log.handle(), nullptr);
    fillLogNearlyFull();
    tick();
    EXPECT_EQ(windowText(logBox()), app.logText());
    // The front is cut: the box starts over with what is kept.
    for (int i = 0; i < 20000; ++i) {
        app.appendLog(traceLine(i));
    }
    tick();
    const std::string kept = app.logText();
    EXPECT_LE(kept.size(), RunLog::kDefaultCapacity);
    EXPECT_EQ(windowText(logBox()), kept);
    EXPECT_TRUE(kept.ends_with(traceLine(19999)));
    EXPECT_EQ(selection(), std::make_pair(boxLength(), boxLength()));
}

// Counts the texts set on 日志框 as a whole.
LRESULT CALLBACK countWholeTexts(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR counter) {
    if (message == WM_SETTEXT) {
        ++*reinterpret_cast<int*>(counter);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

TEST_F(LogWindowTest, ACutOfTheLogsFrontTakesOnlyThatFromTheBox) {
    clickStatusLine();
    ASSERT_NE(log.handle(), nullptr);
    fillLogNearlyFull();
    tick();
    int wholeTexts = 0;
    ASSERT_TRUE(
        SetWindowSubclass(logBox(), &countWholeTexts, 1, reinterpret_cast<DWORD_PTR>(&wholeTexts)));
    for (int cut = 0; cut < 3; ++cut) {
        tickThroughACut();
        ASSERT_EQ(windowText(logBox()), app.logText()) << "after cut " << cut;
        expectNewestLineInView();
    }
    EXPECT_EQ(wholeTexts, 0);

    // A box that does not hold what the log says it holds starts over with the whole log.
    SendMessageW(logBox(), EM_SETSEL, 0, 0);
    SendMessageW(logBox(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"x"));
    SendMessageW(logBox(), EM_SETSEL, 1, boxLength());
    SendMessageW(logBox(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    tickThroughACut();
    EXPECT_EQ(windowText(logBox()), app.logText());
    EXPECT_EQ(wholeTexts, 1);
    RemoveWindowSubclass(logBox(), &countWholeTexts, 1);
}

// Text goes into the box a piece at a time, each in a message of its own, until the box holds the
// whole log: lines added after the box's text in their order; the whole log, as when the window
// opens on a long one, with its newest lines first.
TEST_F(LogWindowTest, ALargeChangeGoesInPiecesAndTheWholeLogShowsItsNewestLinesFirst) {
    clickStatusLine();
    ASSERT_NE(log.handle(), nullptr);
    app.appendLog(traceLine(lines++));
    tick();
    for (int i = 0; i < 3000; ++i) {
        app.appendLog(traceLine(lines++));
    }
    tickOnly();
    const std::string added = app.logText();
    std::string shown = windowText(logBox());
    EXPECT_LT(shown.size(), added.size() / 2);
    EXPECT_TRUE(added.starts_with(shown));
    EXPECT_TRUE(shown.ends_with("\r\n")) << "whole lines";
    expectNewestLineInView();
    putWaitingPieces();
    EXPECT_EQ(windowText(logBox()), added);
    expectNewestLineInView();

    clickStatusLine();           // closes the window
    main.toggleSideWindow(log);  // opens it again on the whole log, nothing pumped yet
    ASSERT_NE(log.handle(), nullptr);
    shown = windowText(logBox());
    EXPECT_LT(shown.size(), added.size() / 2);
    EXPECT_TRUE(added.ends_with(shown));
    EXPECT_TRUE(shown.starts_with("[2026-12-16 ")) << "whole lines";
    putWaitingPieces();
    EXPECT_EQ(windowText(logBox()), added);
    expectNewestLineInView();
}

TEST_F(LogWindowTest, TheMainWindowFollowsTheLogOnlyOnceTheUserActivatedIt) {
    clickStatusLine();
    HWND window = log.handle();
    ASSERT_NE(window, nullptr);
    // The log's first activation handed the focus back.
    EXPECT_EQ(GetActiveWindow(), main.handle());

    const RECT mainBefore = placeOf(main.handle());
    SetWindowPos(window, nullptr, 500, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(placeOf(main.handle()).left, mainBefore.left);

    SetActiveWindow(window);
    pumpMessages();
    SetWindowPos(window, nullptr, 700, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    const RECT mainAfter = placeOf(main.handle());
    const int mainWidth = mainBefore.right - mainBefore.left;
    EXPECT_EQ(mainAfter.left, 700 - mainWidth - 5);
    EXPECT_EQ(mainAfter.top, 300);

    // Moving the main window leaves the log where it is.
    SetWindowPos(main.handle(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pumpMessages();
    EXPECT_EQ(placeOf(window).left, 700);
    EXPECT_EQ(placeOf(window).top, 300);
}

}  // namespace
}  // namespace vextral
