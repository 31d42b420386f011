#include "window_kit/web_page_win.h"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "http/com_initialization_win.h"
#include "text/wide_text_win.h"
#include "window_kit/message_box_win.h"

namespace vextral {
namespace {

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComRef = std::unique_ptr<Interface, ComReleaser>;

// The interface `Interface` (of identifier `id`) of an object, or null.
template <typename Interface>
ComRef<Interface> queryInterface(IUnknown* object, REFIID id) {
    void* found = nullptr;
    if (FAILED(object->QueryInterface(id, &found))) {
        return nullptr;
    }
    return ComRef<Interface>(static_cast<Interface*>(found));
}

// A VARIANT cleared when it goes: empty, a text or a number.
class OwnedVariant {
  public:
    OwnedVariant() { VariantInit(&value_); }
    explicit OwnedVariant(const std::wstring& text) : OwnedVariant() {
        value_.vt = VT_BSTR;
        value_.bstrVal = SysAllocString(text.c_str());
    }
    explicit OwnedVariant(LONG number) : OwnedVariant() {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    ~OwnedVariant() { VariantClear(&value_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;

    VARIANT& get() { return value_; }

  private:
    VARIANT value_;
};

// The desktop's browser and the process of the shell that shows it.
struct DesktopShell {
    ComRef<IShellBrowser> browser;
    DWORD process = 0;
};

// The desktop's browser, as the ShellWindows object of the desktop's shell gives it; no browser
// where there is no desktop shell.
DesktopShell findDesktopShell() {
    void* created = nullptr;
    // A local server only: the object must live in the shell's own process, so that the view and
    // the dispatch object reached from it are the shell's, never a copy inside this process.
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                &created))) {
        return {};
    }
    const ComRef<IShellWindows> windows(static_cast<IShellWindows*>(created));
    OwnedVariant desktopLocation(static_cast<LONG>(CSIDL_DESKTOP));
    OwnedVariant noRoot;
    long desktopWindow = 0;
    IDispatch* found = nullptr;
    if (windows->FindWindowSW(&desktopLocation.get(), &noRoot.get(), SWC_DESKTOP, &desktopWindow,
                              SWFO_NEEDDISPATCH, &found) != S_OK ||
        found == nullptr) {
        return {};  // S_FALSE: no desktop window
    }
    const ComRef<IDispatch> desktop(found);
    const auto services = queryInterface<IServiceProvider>(desktop.get(), IID_IServiceProvider);
    void* browser = nullptr;
    if (!services ||
        FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, &browser))) {
        return {};
    }
    DesktopShell shell{ComRef<IShellBrowser>(static_cast<IShellBrowser*>(browser))};
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(desktopWindow)),
                             &shell.process);
    return shell;
}

// The shell's dispatch object of the browser's active view.
ComRef<IShellDispatch2> shellDispatch(IShellBrowser* browser) {
    IShellView* activeView = nullptr;
    if (FAILED(browser->QueryActiveShellView(&activeView)) || activeView == nullptr) {
        return nullptr;
    }
    const ComRef<IShellView> view(activeView);
    void* background = nullptr;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, &background))) {
        return nullptr;
    }
    const ComRef<IDispatch> backgroundObject(static_cast<IDispatch*>(background));
    const auto folderView =
        queryInterface<IShellFolderViewDual>(backgroundObject.get(), IID_IShellFolderViewDual);
    IDispatch* application = nullptr;
    if (!folderView || FAILED(folderView->get_Application(&application)) ||
        application == nullptr) {
        return nullptr;
    }
    const ComRef<IDispatch> applicationObject(application);
    return queryInterface<IShellDispatch2>(applicationObject.get(), IID_IShellDispatch2);
}

}  // namespace

DesktopShellOpening openThroughDesktopShell(std::string_view url) {
    const ComInitialization com;
    const DesktopShell desktop = findDesktopShell();
    if (!desktop.browser) {
        return DesktopShellOpening::NoDesktopShell;
    }
    const ComRef<IShellDispatch2> shell = shellDispatch(desktop.browser.get());
    OwnedVariant file(toWide(url));
    if (!shell || file.get().bstrVal == nullptr) {
        return DesktopShellOpening::Failed;
    }
    OwnedVariant noArguments;
    OwnedVariant noDirectory;
    OwnedVariant operation(std::wstring(L"open"));
    OwnedVariant show(static_cast<LONG>(SW_SHOWNORMAL));
    // The browser the shell starts may come to the front, as it would when opened from here.
    if (desktop.process != 0) {
        AllowSetForegroundWindow(desktop.process);
    }
    const HRESULT result = shell->ShellExecute(file.get().bstrVal, noArguments.get(),
                                               noDirectory.get(), operation.get(), show.get());
    return SUCCEEDED(result) ? DesktopShellOpening::Opened : DesktopShellOpening::Failed;
}

void showPageAddress(HWND owner, std::string_view url) {
    messageBox(owner, pageAddressNotice(url), MB_OK | MB_ICONINFORMATION);
}

WebPageOpening openWebPage(HWND owner, std::string_view url) {
    return openWebPage(url, {[](std::string_view page) { return openThroughDesktopShell(page); },
                             [owner](std::string_view page) { showPageAddress(owner, page); }});
}

}  // namespace vextral
