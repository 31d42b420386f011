/*
 * Ties a C++ object to its window. createWindow passes the object to CreateWindowExW, procedure
 * stores it in the window at WM_NCCREATE, and later messages go from there to the virtual
 * handlers. window_ is set at WM_NCCREATE and cleared at WM_NCDESTROY, so it follows the window's
 * real life. Placing controls relies on dpi_, which must therefore be current before they are made
 * or moved.
 */
#include "window_kit/window_base_win.h"

#include "window_kit/dpi_scale.h"
#include "window_kit/window_dpi_win.h"

namespace vextral {

WindowBase::~WindowBase() {
    destroy();
}

void WindowBase::destroy() {
    if (window_) {
        DestroyWindow(window_);  // WM_NCDESTROY clears window_
    }
}

bool WindowBase::createWindow(const wchar_t* className, DWORD extendedStyle, const wchar_t* caption,
                              DWORD style, int x, int y, int width, int height, HWND owner,
                              HICON icon, HICON smallIcon) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    // A class that is already registered is used as it is, so the icons of a later call with the
    // same class name have no effect.
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &WindowBase::procedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = icon;
        windowClass.hIconSm = smallIcon;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        if (!RegisterClassExW(&windowClass)) {
            return false;
        }
    }
    // Needed before the window exists: WM_CREATE is handled inside CreateWindowExW, and a handler
    // that makes controls there scales them by dpi_.
    dpi_ = windowDpi(owner);
    // CW_USEDEFAULT is a marker and not a length; scaled, it would lose its meaning.
    const auto place = [this](int value) { return value == CW_USEDEFAULT ? value : scaled(value); };
    // The result can be ignored because procedure has set window_ by the time this returns. If
    // WM_CREATE refuses the window, WM_NCDESTROY has cleared it again.
    CreateWindowExW(extendedStyle, className, caption, style, place(x), place(y), place(width),
                    place(height), owner, nullptr, instance, this);
    if (!window_) {
        return false;
    }
    // A window placed on a screen of another DPI than its owner's takes that screen's.
    if (const int actual = windowDpi(window_); actual != dpi_) {
        RECT outer{};
        GetWindowRect(window_, &outer);
        // The real outer size is measured and converted, with the top left corner kept: a width of
        // 400 made for 96 DPI becomes 600 at 144.
        outer.right = outer.left + scaleBetweenDpis(outer.right - outer.left, dpi_, actual);
        outer.bottom = outer.top + scaleBetweenDpis(outer.bottom - outer.top, dpi_, actual);
        // Changed only after both conversions have used the old value, and before SetWindowPos,
        // whose size messages may already ask for scaled lengths.
        dpi_ = actual;
        SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

int WindowBase::scaled(int value) const {
    return scaleForDpi(value, dpi_);
}

HWND WindowBase::createControl(DWORD extendedStyle, const wchar_t* className, const wchar_t* text,
                               DWORD style, int x, int y, int width, int height, int id) const {
    // For a child window the menu argument carries the control's id.
    return CreateWindowExW(extendedStyle, className, text, style, scaled(x), scaled(y),
                           scaled(width), scaled(height), window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void WindowBase::placeControl(HWND control, HFONT font, int x, int y, int width, int height) const {
    // The control does not take over the font; the caller must keep it alive while the control
    // uses it.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowPos(control, nullptr, scaled(x), scaled(y), scaled(width), scaled(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowBase::takeDpi(int dpi, const RECT& place) {
    dpi_ = dpi;
    // The suggested place is already in pixels of the new DPI, so it is not scaled again.
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    onDpiChanged();
}

LRESULT WindowBase::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultProcedure(message, wParam, lParam);
}

LRESULT WindowBase::defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK WindowBase::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The cast must name WindowBase, the type of the pointer createWindow passed; a derived
        // type here could give a wrong address.
        auto* self =
            static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
    // stored yet.
    if (!self) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    try {
        // Handled before onMessage, so a derived window learns of the change through onDpiChanged
        // instead.
        if (message == WM_DPICHANGED && lParam != 0) {
            // The new DPI in both words of wParam; the suggested outer place in lParam.
            self->takeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        }
        if (message == WM_SETCURSOR && self->showsHandCursor(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            // TRUE ends the handling; the default procedure would set the class's arrow again.
            return TRUE;
        }
        result = self->onMessage(message, wParam, lParam);
    } catch (...) {
        // A handler that failed leaves the message to the default procedure.
        result = DefWindowProcW(window, message, wParam, lParam);
    }
    // Done after onMessage, so the handler of this last message still has window_. The links are
    // cut before onDestroyed runs, and self is not used after it.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        try {
            self->onDestroyed();
        } catch (...) {
        }
    }
    return result;
}

}  // namespace vextral
