#pragma once

#include <windows.h>

#include <vector>

#include "core/unique_handle_win.h"
#include "window_kit/form_control_win.h"

namespace vextral {

// What every window of the launcher stands on: the object is found from its window through
// GWLP_USERDATA (set at WM_NCCREATE), messages go to onMessage, the window is destroyed with the
// object, and no exception leaves the window procedure (a failing handler answers as the default
// procedure would). A derived window whose handlers use its own members destroys the window in
// its own destructor; the base's destructor only catches what is left, with the base's handlers.
// Places and sizes are given as on a 96-DPI screen and scaled to the window's DPI; when the
// window moves to a screen of another DPI (WM_DPICHANGED) it takes the size the system suggests
// and lays itself out again. A window made from a form table (createForm) has its controls made,
// laid out at every DPI and given the hand cursor where the table says so.
class WindowBase {
  public:
    WindowBase() = default;
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // The window while it exists, null before it is created and after it is destroyed.
    HWND handle() const { return window_; }
    void destroy();

    // The DPI the window is laid out for, and a length of the 96-DPI form at that DPI.
    int dpi() const { return dpi_; }
    int scaled(int value) const;

  protected:
    // Registers the class once per process (its procedure is this base's) and creates the window
    // at the DPI of its owner (without one, of the screen): place and outer size are the 96-DPI
    // form's (CW_USEDEFAULT stays), scaled here. False on failure.
    bool createWindow(const wchar_t* className, DWORD extendedStyle, const wchar_t* caption,
                      DWORD style, int x, int y, int width, int height, HWND owner,
                      HICON icon = nullptr, HICON smallIcon = nullptr);

    // A control of this window, made in its place of the 96-DPI form at the window's DPI, so that
    // it stands there from its first moment (programs may look for controls by place).
    HWND createControl(DWORD extendedStyle, const wchar_t* className, const wchar_t* text,
                       DWORD style, int x, int y, int width, int height, int id) const;
    // Gives a control the font and puts it in its place of the 96-DPI form at the window's DPI.
    void placeControl(HWND control, HFONT font, int x, int y, int width, int height) const;

    // The window's controls made from its form table, in the table's order: each in its place at
    // the window's DPI, with the font makeFont gives for that DPI (the form font by default) and
    // its glyph. False when a control could not be made.
    using FontMaker = UniqueFont (*)(int dpi);
    bool createForm(std::vector<FormControl> form, FontMaker makeFont = nullptr);
    // Makes the font and the glyphs for the window's DPI and puts every control of the form in
    // its place again (after a DPI change).
    void layOutForm();
    HWND formControl(int id) const;
    HFONT formFont() const { return formFont_.get(); }

    // The window's messages. The default is the system's default procedure.
    virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam);

    // The window has gone (WM_NCDESTROY): handle() is null from here.
    virtual void onDestroyed() {}
    // The window's DPI changed to dpi() and it has its new outer size: place the controls and
    // make the fonts and pictures again.
    virtual void onDpiChanged() {}

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void takeDpi(int dpi, const RECT& place);
    // The form's glyph of a control for the window's DPI, set on it; null without one.
    UniqueIcon setGlyph(HWND control, const FormControl& layout) const;
    bool showsHandCursor(HWND control) const;

    HWND window_ = nullptr;
    int dpi_ = 96;
    std::vector<FormControl> form_;
    FontMaker makeFont_ = nullptr;
    UniqueFont formFont_;
    std::vector<UniqueIcon> glyphs_;
};

}  // namespace vextral
