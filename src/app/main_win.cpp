#include <windows.h>

#include <commctrl.h>

#include "app/app_shell_win.h"
#include "core/system_paths_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL by name: only the system folder is searched from here on.
    vextral::restrictDllSearchToSystemFolder();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    vextral::runLauncher();
}
