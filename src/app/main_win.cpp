#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "app/app_shell_win.h"
#include "app/extra_options_editor_win.h"
#include "core/system_paths_win.h"
#include "run_core/run_core_service_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    // Before anything loads a DLL by name: only the system folder is searched from here on.
    vextral::restrictDllSearchToSystemFolder();
    if (std::wcscmp(commandLine, vextral::kCoreServiceSwitch) == 0) {
        // Started by the service manager: the run core, no window. Anyone else who starts the
        // program so gets nothing: the dispatcher refuses a process the manager did not start.
        return vextral::runCoreService() ? 0 : 1;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (std::wcscmp(commandLine, vextral::kExtraOptionsSwitch) == 0) {
        // The elevated copy that the user's unelevated window starts for the extra options. It
        // ends as the launcher does, with every thread and without running destructors.
        ExitProcess(static_cast<UINT>(vextral::runExtraOptionsEditor()));
    }
    vextral::runLauncher();
}
