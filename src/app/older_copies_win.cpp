#include "app/older_copies_win.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "core/process_list.h"
#include "core/process_port.h"
#include "core/unique_handle_win.h"
#include "main_window/main_window_win.h"
#include "run_core/run_core_service_win.h"
#include "run_core/service_process_id_win.h"
#include "tray/tray_icon.h"

namespace vextral {
namespace {

// How long an ended copy is given to be gone before its icon is taken away.
constexpr DWORD kCopyEndWaitMs = 3000;

struct WindowSearch {
    ProcessId owner;
    std::vector<HWND> found;
};

// EnumWindows' callback: a window of the class of the launcher's main window that the process
// owns. CALLBACK: the system calls it with its own calling convention (stdcall on x86).
BOOL CALLBACK collectMainWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    if (owner == search.owner && GetClassNameW(window, className, 64) > 0 &&
        std::wstring_view(className) == MainWindow::kClassName) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> mainWindowsOf(ProcessId id) {
    WindowSearch search{id, {}};
    EnumWindows(&collectMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The system's processes; an ended copy's icon leaves with it.
class TidyingProcessPort final : public ProcessPort {
  public:
    explicit TidyingProcessPort(ProcessPort& system) : system_(system) {}

    std::string ownExecutableName() const override { return system_.ownExecutableName(); }
    ProcessId currentProcessId() const override { return system_.currentProcessId(); }
    std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                bool caseSensitive) const override {
        return system_.listProcessIdsByName(imageName, caseSensitive);
    }
    std::optional<std::uint64_t> startTime(ProcessId id) const override {
        return system_.startTime(id);
    }
    bool terminateProcess(ProcessId id) override {
        // The service runs the same program: it is no older copy of the window.
        if (id == serviceProcessId(kCoreServiceName)) {
            return false;
        }
        const std::vector<HWND> windows = mainWindowsOf(id);
        const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
        if (!system_.terminateProcess(id)) {
            return false;
        }
        if (process) {
            WaitForSingleObject(process.get(), kCopyEndWaitMs);
        }
        for (HWND window : windows) {
            TrayIcon::removeIconLeftBy(window);
        }
        return true;
    }

  private:
    ProcessPort& system_;
};

}  // namespace

void endOlderCopies() {
    TidyingProcessPort processes(systemProcessPort());
    terminateOtherInstances(processes);
}

}  // namespace vextral
