/*
 * Ties a window to its C++ object for as long as the window lives. createWindow hands over the
 * object as the creation parameter, procedure stores it at WM_NCCREATE and from then on passes
 * messages to onMessage, and WM_NCDESTROY cuts the link. window_ is set and cleared in procedure
 * alone, which createWindow and destroy rely on.
 */
#include "ui/window_base_win.h"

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
    // A class name already registered is used as it is, so the icons passed with a later window of
    // the same class have no effect.
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &WindowBase::procedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = icon;
        windowClass.hIconSm = smallIcon;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour stands in for a brush only as its index plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        if (!RegisterClassExW(&windowClass)) {
            return false;
        }
    }
    CreateWindowExW(extendedStyle, className, caption, style, x, y, width, height, owner, nullptr,
                    instance, this);
    // The handle returned above is not needed: WM_NCCREATE has set window_, and if creation fails
    // after that, WM_NCDESTROY has cleared it again.
    return window_ != nullptr;
}

LRESULT WindowBase::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultProcedure(message, wParam, lParam);
}

LRESULT WindowBase::defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK WindowBase::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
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
        result = self->onMessage(message, wParam, lParam);
    } catch (...) {
        // A handler that failed leaves the message to the default procedure.
        result = DefWindowProcW(window, message, wParam, lParam);
    }
    // Done after onMessage, so the handler still sees this last message with a valid window_. The
    // object is not touched again once onDestroyed has run.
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
