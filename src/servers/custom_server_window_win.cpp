#include "servers/custom_server_window_win.h"

#include <commctrl.h>

#include <optional>

#include "res/resource_ids.h"
#include "servers/custom_server_form.h"
#include "servers/custom_servers.h"
#include "settings/settings_store.h"
#include "text/wide_text_win.h"
#include "ui/dpi_scale.h"
#include "ui/form_font_win.h"
#include "ui/message_box_win.h"
#include "ui/png_picture_win.h"
#include "ui/window_text_win.h"

namespace vextral {

CustomServerWindow::CustomServerWindow(SettingsStore& settings,
                                       std::function<void()> reloadServerList)
    : settings_(settings), reloadServerList_(std::move(reloadServerList)) {}

CustomServerWindow::~CustomServerWindow() {
    destroy();
}

bool CustomServerWindow::create(HWND owner) {
    if (!createFrame(kClassName, kCustomServerCaption, kCustomServerWindowWidth,
                     kCustomServerWindowHeight, owner)) {
        return false;
    }
    createControls();
    fillCustomServers();
    return true;
}

void CustomServerWindow::createControls() {
    for (const CustomServerControlLayout& layout : kCustomServerForm) {
        const wchar_t* windowClass = WC_STATICW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        switch (layout.control) {
            case CustomServerControl::图片框3:
                // SS_NOTIFY reports the left button's press as STN_CLICKED.
                style |= SS_NOTIFY | SS_ICON | SS_REALSIZECONTROL;
                break;
            case CustomServerControl::标签2:
                style |= SS_LEFT;
                break;
            case CustomServerControl::自定义服务器编辑框:
                windowClass = WC_EDITW;
                style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                         ES_WANTRETURN;
                extended = WS_EX_CLIENTEDGE;
                break;
        }
        // Created in its place at the window's DPI, as layOut places it.
        const std::wstring text = toWide(layout.text);
        createControl(extended, windowClass, text.c_str(), style, layout.x, layout.y, layout.width,
                      layout.height, customServerControlId(layout.control));
    }
    layOut();
}

void CustomServerWindow::layOut() {
    font_ = createFormFont(dpi());
    // The glyph the control shows goes only once the control has the new one.
    UniqueIcon glyph =
        iconFromPngResource(pictureResource(VEXTRAL_PNG_SAVE, pictureScaleForDpi(dpi())));
    for (const CustomServerControlLayout& layout : kCustomServerForm) {
        HWND child = GetDlgItem(handle(), customServerControlId(layout.control));
        if (layout.control == CustomServerControl::图片框3 && glyph) {
            // Setting the icon sizes the control to it; the form's place and size follow.
            SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(glyph.get()), 0);
        }
        placeControl(child, font_.get(), layout.x, layout.y, layout.width, layout.height);
    }
    if (glyph) {
        saveGlyph_ = std::move(glyph);
    }
}

HWND CustomServerWindow::editBox() const {
    return GetDlgItem(handle(), customServerControlId(CustomServerControl::自定义服务器编辑框));
}

void CustomServerWindow::fillCustomServers() {
    HWND edit = editBox();
    setWindowText(edit, customServersEditText(settings_.readSetting(kCustomServersSetting, "")));
    // The caret after the last line break.
    const LPARAM end = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}

void CustomServerWindow::saveCustomServers() {
    if (std::optional<std::string> refusal =
            saveCustomServerText(windowText(editBox()), settings_)) {
        // A bad line or a failed write: the window stays open with the user's text.
        messageBox(handle(), *refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (reloadServerList_) {
        reloadServerList_();
    }
    destroy();
}

LRESULT CustomServerWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == customServerControlId(CustomServerControl::图片框3) &&
                HIWORD(wParam) == STN_CLICKED) {
                saveCustomServers();
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) ==
                GetDlgItem(handle(), customServerControlId(CustomServerControl::图片框3))) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
