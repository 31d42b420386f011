#pragma once

#include <windows.h>

namespace vextral {

// What every window of the launcher stands on: the object is found from its window through
// GWLP_USERDATA (set at WM_NCCREATE), messages go to onMessage, the window is destroyed with the
// object, and no exception leaves the window procedure (a failing handler answers as the default
// procedure would). A derived window whose handlers use its own members destroys the window in
// its own destructor; the base's destructor only catches what is left, with the base's handlers.
class WindowBase {
  public:
    WindowBase() = default;
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // The window while it exists, null before it is created and after it is destroyed.
    HWND handle() const { return window_; }
    void destroy();

  protected:
    // Registers the class once per process (its procedure is this base's) and creates the window.
    // False on failure.
    bool createWindow(const wchar_t* className, DWORD extendedStyle, const wchar_t* caption,
                      DWORD style, int x, int y, int width, int height, HWND owner,
                      HICON icon = nullptr, HICON smallIcon = nullptr);

    // The window's messages. The default is the system's default procedure.
    virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam);

    // The window has gone (WM_NCDESTROY): handle() is null from here.
    virtual void onDestroyed() {}

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace vextral
