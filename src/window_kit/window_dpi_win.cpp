/*
 * Answers DPI questions and makes icons and fonts for a given DPI on Windows versions that differ
 * in what they export. The newer system functions are looked up by name once, on first use, and
 * kept in one table that the functions below share. A pointer left null there sends the caller on
 * to an older call. Where the older call knows only the system's DPI, its result is scaled from
 * systemDpi() to the DPI asked for.
 */
#include "window_kit/window_dpi_win.h"

#include <commctrl.h>

#include <type_traits>

#include "core/system_paths_win.h"
#include "window_kit/dpi_scale.h"

namespace vextral {
namespace {

// Functions that older systems and Wine may lack, looked up once.
struct DpiFunctions {
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
    HRESULT(WINAPI* loadIconWithScaleDown)(HINSTANCE, PCWSTR, int, int, HICON*) = nullptr;
    HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;

    DpiFunctions() {
        // A null library leaves the pointer at its nullptr default, and GetProcAddress gives null
        // for a name it can't find, so callers need only test the pointer.
        auto bind = [](auto& function, HMODULE library, const char* name) {
            if (library) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    reinterpret_cast<void*>(GetProcAddress(library, name)));
            }
        };
        HMODULE user = GetModuleHandleW(L"user32.dll");
        bind(getDpiForWindow, user, "GetDpiForWindow");
        bind(getSystemMetricsForDpi, user, "GetSystemMetricsForDpi");
        bind(systemParametersInfoForDpi, user, "SystemParametersInfoForDpi");
        // Found only if comctl32 is already loaded when the table is first built; the result then
        // holds for the life of the process.
        bind(loadIconWithScaleDown, GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown");
        // Windows 8.1 has it; the library stays loaded for the life of the process.
        bind(getDpiForMonitor, loadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
    }
};

const DpiFunctions& dpiFunctions() {
    // Built on the first call; C++ makes this initialization run once even when threads race to
    // it.
    static const DpiFunctions functions;
    return functions;
}

}  // namespace

int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kDefaultDpi;
}

int windowDpi(HWND window) {
    if (window && dpiFunctions().getDpiForWindow) {
        // GetDpiForWindow gives 0 for an invalid window, so 0 falls through to the next way of
        // asking.
        const UINT dpi = dpiFunctions().getDpiForWindow(window);
        if (dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    if (window && dpiFunctions().getDpiForMonitor) {
        // Windows 8.1: the effective DPI (0) of the screen that shows most of the window.
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(dpiFunctions().getDpiForMonitor(
                MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) &&
            y > 0) {
            return static_cast<int>(y);
        }
    }
    return systemDpi();
}

int smallIconSize(int dpi) {
    if (dpiFunctions().getSystemMetricsForDpi) {
        const int size = dpiFunctions().getSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi));
        if (size > 0) {
            return size;
        }
    }
    // SM_CXSMICON is measured at the system's DPI: 16 pixels at 96 becomes 24 at 144.
    return scaleBetweenDpis(GetSystemMetrics(SM_CXSMICON), systemDpi(), dpi);
}

UniqueIcon loadProgramIcon(int resourceId, int size) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HICON icon = nullptr;
    if (dpiFunctions().loadIconWithScaleDown &&
        SUCCEEDED(dpiFunctions().loadIconWithScaleDown(instance, MAKEINTRESOURCEW(resourceId), size,
                                                       size, &icon)) &&
        icon) {
        return UniqueIcon(icon);
    }
    // Loaded without LR_SHARED, so the icon belongs to the caller and UniqueIcon may destroy it. A
    // failed load gives an empty UniqueIcon.
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0)));
}

UniqueFont createTipFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    // The system reads cbSize to tell which layout of the structure it is given, so it must be set
    // before either call below.
    metrics.cbSize = sizeof(metrics);
    if (dpiFunctions().systemParametersInfoForDpi &&
        dpiFunctions().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                                                  &metrics, 0, static_cast<UINT>(dpi))) {
        // These metrics are already at `dpi`; scaling them as the path below does would apply the
        // DPI twice.
        return UniqueFont(CreateFontIndirectW(&metrics.lfStatusFont));
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return nullptr;
    }
    // The system gives its metrics at its own DPI.
    metrics.lfStatusFont.lfHeight =
        scaleBetweenDpis(metrics.lfStatusFont.lfHeight, systemDpi(), dpi);
    return UniqueFont(CreateFontIndirectW(&metrics.lfStatusFont));
}

}  // namespace vextral
