/*
 * Shows the window in which the user edits the custom servers as text, one per line. create makes
 * the frame, then the controls from the layout table, then fills the edit box from the settings. A
 * click on the save icon arrives in onMessage and leads to saveCustomServers, which stores the
 * text, has the server list reloaded and closes the window.
 */
#include "servers/custom_server_window_win.h"

#include <commctrl.h>

#include <optional>
#include <vector>

#include "res/resource_ids.h"
#include "servers/custom_server_form.h"
#include "servers/custom_servers.h"
#include "settings/settings_store.h"
#include "window_kit/message_box_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {

CustomServerWindow::CustomServerWindow(SettingsStore& settings,
                                       std::function<void()> reloadServerList)
    : settings_(settings), reloadServerList_(std::move(reloadServerList)) {}

// destroy also runs after a save and after a failed create, so it must accept being called again
// when the window is already gone.
CustomServerWindow::~CustomServerWindow() {
    destroy();
}

bool CustomServerWindow::create(HWND owner) {
    if (!createFrame(kClassName, kCustomServerCaption, kCustomServerWindowWidth,
                     kCustomServerWindowHeight, owner)) {
        return false;
    }
    // The frame already exists here, so a failure takes it down again: create leaves either a
    // complete window or none.
    if (!createForm(form())) {
        destroy();
        return false;
    }
    fillCustomServers();
    return true;
}

std::vector<FormControl> CustomServerWindow::form() {
    std::vector<FormControl> form;
    for (const CustomServerControlLayout& layout : kCustomServerForm) {
        FormControl control{.id = customServerControlId(layout.control),
                            .x = layout.x,
                            .y = layout.y,
                            .width = layout.width,
                            .height = layout.height,
                            .text = std::string(layout.text)};
        // Styles are added with |= so that those a FormControl starts with are kept.
        switch (layout.control) {
            case CustomServerControl::图片框3:
                // SS_NOTIFY reports the left button's press as STN_CLICKED.
                control.style |= SS_NOTIFY | SS_ICON | SS_REALSIZECONTROL;
                control.glyph = VEXTRAL_PNG_SAVE;
                control.handCursor = true;
                break;
            case CustomServerControl::标签2:
                control.style |= SS_LEFT;
                break;
            case CustomServerControl::自定义服务器编辑框:
                control.windowClass = WC_EDITW;
                // ES_WANTRETURN lets Enter start a new line instead of pressing a dialog's default
                // button, and ES_AUTOHSCROLL keeps a long entry on one line rather than wrapping
                // it.
                control.style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                 ES_AUTOHSCROLL | ES_WANTRETURN;
                control.extendedStyle = WS_EX_CLIENTEDGE;
                break;
        }
        form.push_back(std::move(control));
    }
    return form;
}

HWND CustomServerWindow::editBox() const {
    return formControl(customServerControlId(CustomServerControl::自定义服务器编辑框));
}

void CustomServerWindow::fillCustomServers() {
    HWND edit = editBox();
    setWindowText(edit, customServersEditText(settings_.read(kCustomServersSetting)));
    // The caret after the last line break.
    const LPARAM end = GetWindowTextLengthW(edit);
    // Equal start and end place the caret without selecting: for a text of 20 characters both are
    // 20.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}

void CustomServerWindow::saveCustomServers() {
    if (std::optional<std::string> refusal =
            saveCustomServerText(windowText(editBox()), settings_)) {
        // A bad line or a failed write: the window stays open with the user's text.
        messageBox(handle(), *refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Only after the save, so that the reload can find the new entries. The callback may be empty,
    // and calling an empty std::function would throw.
    if (reloadServerList_) {
        reloadServerList_();
    }
    destroy();
}

LRESULT CustomServerWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The low word is the control's id, the high word its notification. Both are checked
            // because SS_NOTIFY also reports others, such as a double click.
            if (LOWORD(wParam) == customServerControlId(CustomServerControl::图片框3) &&
                HIWORD(wParam) == STN_CLICKED) {
                saveCustomServers();
                return 0;
            }
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
