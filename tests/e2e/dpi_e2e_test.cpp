// Starts vextral.exe (its path is the first argument) under Wine on a screen of 144 DPI (150%;
// run_e2e_tests.sh --log-pixels 144 sets the prefix's DPI before this program starts) and checks
// that the main window, a side window and a tip are laid out at 1.5 times their 96-DPI places
// and sizes. Saves screenshots beside this program: main_window_144dpi.bmp, the same with the tip
// (main_window_tip_144dpi.bmp) and log_window_144dpi.bmp.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/screenshot_win.h"
#include "main_window_port/main_window_texts.h"

namespace vextral {
namespace {

constexpr int kDpi = 144;

// A length of the 96-DPI form as it should show at kDpi: 1.5 times, within one pixel for the
// rounding.
bool nearScaled(long actual, int at96) {
    return std::fabs(static_cast<double>(actual) - at96 * kDpi / 96.0) <= 1.0;
}

struct FormRect {
    const wchar_t* className;
    int x, y, width, height;
};

std::string describe(const RECT& place) {
    return std::to_string(place.left) + "," + std::to_string(place.top) + " " +
           std::to_string(place.right - place.left) + "x" +
           std::to_string(place.bottom - place.top);
}

std::string describe(const std::vector<Child>& children) {
    std::string text = "controls:";
    for (const Child& child : children) {
        text += "\n  " + narrow(child.className) + " \"" + child.text + "\" at " +
                describe(child.place);
    }
    return text;
}

// The child of that class whose place and size are the form's at kDpi.
const Child* scaledChild(const std::vector<Child>& children, const FormRect& form) {
    for (const Child& child : children) {
        const RECT& place = child.place;
        if (child.className == form.className && nearScaled(place.left, form.x) &&
            nearScaled(place.top, form.y) && nearScaled(place.right - place.left, form.width) &&
            nearScaled(place.bottom - place.top, form.height)) {
            return &child;
        }
    }
    return nullptr;
}

// The test reads the launcher's windows in the screen's own pixels.
void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto setContext = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
        SetProcessDPIAware();
    }
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// A visible tooltip window of the launcher that shows the text.
HWND shownTip(DWORD processId, const std::string& text) {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(nullptr, candidate, L"tooltips_class32", nullptr)) !=
           nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == processId && IsWindowVisible(candidate) && windowText(candidate) == text) {
            return candidate;
        }
    }
    return nullptr;
}

TEST(DpiEndToEnd, MainWindowLogWindowAndTipAtOneAndAHalfTimesTheirSize) {
    ASSERT_FALSE(programPath().empty()) << "usage: e2e_dpi_tests <path of vextral.exe>";
    becomeDpiAware();
    ASSERT_EQ(screenDpi(), kDpi) << "the prefix's LogPixels was not set to 144";
    deleteAllSettings();
    letWineDrawFrames();

    DeleteFileW((companionFolder() + L"signal_vextral.exe").c_str());
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForSignalTool());

    // The window: at 50,50, 225x302 on a 96-DPI screen.
    RECT outer{};
    GetWindowRect(window, &outer);
    SCOPED_TRACE("main window at " + describe(outer));
    EXPECT_TRUE(nearScaled(outer.left, 50));
    EXPECT_TRUE(nearScaled(outer.top, 50));
    EXPECT_TRUE(nearScaled(outer.right - outer.left, 225));
    EXPECT_TRUE(nearScaled(outer.bottom - outer.top, 302));

    // Every control, with its 96-DPI place and size.
    const FormRect form[] = {
        {L"Static", 12, 12, 36, 16},   {L"ComboBox", 12, 32, 194, 27},
        {L"Static", 12, 63, 60, 16},   {L"Edit", 12, 84, 194, 26},
        {L"Static", 12, 115, 60, 16},  {L"Button", 139, 116, 68, 16},
        {L"Edit", 12, 136, 194, 26},   {L"Button", 12, 166, 68, 16},
        {L"Button", 85, 189, 48, 48},  {L"Static", -1, 248, 36, 24},
        {L"Static", 35, 248, 184, 24}, {L"Static", 52, 12, 16, 16},
        {L"Static", 190, 13, 16, 16},  {L"Static", 188, 63, 16, 16},
        {L"Static", 186, 89, 16, 16},  {L"Static", 186, 141, 16, 16},
        {L"Static", 186, 166, 16, 16}, {L"Static", 198, 253, 16, 16},
    };
    const std::vector<Child> children = childrenOf(window);
    ASSERT_EQ(children.size(), std::size(form)) << describe(children);
    for (const FormRect& control : form) {
        EXPECT_NE(scaledChild(children, control), nullptr)
            << narrow(control.className) << " of the form at " << control.x << "," << control.y
            << " " << control.width << "x" << control.height << " not at 1.5 times that; "
            << describe(children);
    }
    std::cout << "main window at " << describe(outer) << "\n" << describe(children) << "\n";
    saveScreenshot(window, L"main_window_144dpi.bmp");

    // A tip at the click point: the press on 标签1 at its centre records the cursor's place, in
    // the screen's pixels, and the balloon's stem points there.
    const Child* groupCaption = scaledChild(children, {L"Static", 12, 63, 60, 16});
    ASSERT_NE(groupCaption, nullptr);
    POINT centre{(groupCaption->place.left + groupCaption->place.right) / 2,
                 (groupCaption->place.top + groupCaption->place.bottom) / 2};
    ClientToScreen(window, &centre);
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    click(window, groupCaption->place.left, groupCaption->place.top);
    HWND tip = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            tip = shownTip(launcher.id(), std::string(texts::kGroupHelpTip));
            return tip != nullptr;
        },
        10000))
        << "no tip with the group name's help";
    RECT tipPlace{};
    GetWindowRect(tip, &tipPlace);
    SCOPED_TRACE("tip at " + describe(tipPlace) + ", click at " + std::to_string(centre.x) + "," +
                 std::to_string(centre.y));
    std::cout << "tip at " << describe(tipPlace) << " for the click at " << centre.x << ","
              << centre.y << "\n";
    saveScreenshot(window, L"main_window_tip_144dpi.bmp");
    EXPECT_GE(centre.x, tipPlace.left);
    EXPECT_LE(centre.x, tipPlace.right);
    EXPECT_TRUE(std::abs(tipPlace.top - centre.y) <= 2 ||
                std::abs(tipPlace.bottom - centre.y) <= 2);

    // The run log beside the window: 600x302 with its box at 4,4, 586x268 on a 96-DPI screen, 5
    // pixels right of the main window.
    // Room on the test's 1280-pixel screen for both windows, so the screenshot shows all of it.
    SetWindowPos(window, nullptr, 8, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const Child* status = scaledChild(children, {L"Static", 35, 248, 184, 24});
    ASSERT_NE(status, nullptr);
    click(window, status->place.left, status->place.top);
    HWND log = launcher.topLevelWindow(L"VextralLogWindow", nullptr);
    ASSERT_NE(log, nullptr);
    RECT logPlace{};
    GetWindowRect(log, &logPlace);
    GetWindowRect(window, &outer);
    SCOPED_TRACE("log window at " + describe(logPlace));
    EXPECT_TRUE(nearScaled(logPlace.right - logPlace.left, 600));
    EXPECT_TRUE(nearScaled(logPlace.bottom - logPlace.top, 302));
    EXPECT_TRUE(nearScaled(logPlace.left - outer.right, 5));
    EXPECT_EQ(logPlace.top, outer.top);
    const std::vector<Child> logChildren = childrenOf(log);
    ASSERT_EQ(logChildren.size(), 1u) << describe(logChildren);
    std::cout << "log window at " << describe(logPlace) << "\n" << describe(logChildren) << "\n";
    EXPECT_NE(scaledChild(logChildren, {L"Edit", 4, 4, 586, 268}), nullptr)
        << describe(logChildren);
    Sleep(1000);  // the launcher paints the new window meanwhile
    saveScreenshot(log, L"log_window_144dpi.bmp");

    exitLauncher(launcher, window);
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    return vextral::runEndToEndTests(argc, argv);
}
