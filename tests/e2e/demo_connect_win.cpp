// The headless demo's hands (scripts/run without a display): presses start in the running
// launcher as a user would, waits until it reports the connection, and opens the run log from
// the status line, so that one screenshot shows both windows.
//
//   demo_connect [GROUP]   (default group: demo, used when the group box is empty)
//
// Exit status 0 when the launcher said " 连接成功！点此查看日志" and the log window opened.
#include <windows.h>

#include <cstdio>
#include <string>

#include "e2e/launcher_driver_win.h"

namespace {

using namespace vextral;

constexpr POINT kGroupBox{12, 84};
constexpr POINT kStartButton{85, 189};
constexpr POINT kStatusLabel{35, 248};

std::string controlText(HWND window, POINT at) {
    const auto child = childAt(childrenOf(window), at.x, at.y);
    return child ? child->text : std::string();
}

int fail(const char* what) {
    std::fprintf(stderr, "demo_connect: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    HWND window = nullptr;
    waitFor([&] { return (window = FindWindowW(L"VextralMainWindow", nullptr)) != nullptr; },
            60000);
    if (window == nullptr) {
        return fail("no Vextral window");
    }
    // The server box is enabled once the server list is in.
    const auto serverBox = childAt(childrenOf(window), 12, 32);
    if (!serverBox ||
        !waitFor([&] { return IsWindowEnabled(serverBox->handle) != FALSE; }, 60000)) {
        return fail("the server list did not load");
    }
    if (controlText(window, kGroupBox).empty()) {
        const std::wstring group = wide(argc > 1 ? argv[1] : "demo");
        SendMessageW(controlAt(window, kGroupBox.x, kGroupBox.y), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(group.c_str()));
    }
    click(window, kStartButton.x, kStartButton.y);
    std::string status;
    const bool connected = waitFor(
        [&] {
            status = controlText(window, kStatusLabel);
            return status == " 连接成功！点此查看日志";
        },
        60000);
    std::printf("demo_connect: the status line says \"%s\"\n", status.c_str());
    if (!connected) {
        return fail("no connection");
    }
    click(window, kStatusLabel.x, kStatusLabel.y);
    HWND log = nullptr;
    waitFor([&] { return (log = FindWindowW(L"VextralLogWindow", nullptr)) != nullptr; });
    if (log == nullptr) {
        return fail("the run log did not open");
    }
    // The log window fills on its next tick.
    Sleep(1500);
    return 0;
}
