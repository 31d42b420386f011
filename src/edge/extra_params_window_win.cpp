#include "edge/extra_params_window_win.h"

#include <commctrl.h>

#include "core/app_state.h"
#include "edge/extra_params_form.h"
#include "res/resource_ids.h"
#include "text/wide_text_win.h"
#include "ui/dpi_scale.h"
#include "ui/form_font_win.h"
#include "ui/main_menu.h"
#include "ui/png_picture_win.h"
#include "ui/web_page_win.h"
#include "ui/window_text_win.h"

namespace vextral {
namespace {

constexpr COLORREF kLinkColour = RGB(0, 102, 204);

const int kSaveId = extraParamsControlId(ExtraParamsControl::图片框3);
const int kLinkId = extraParamsControlId(ExtraParamsControl::超级链接框2);
const int kBoxId = extraParamsControlId(ExtraParamsControl::附加参数框);

}  // namespace

ExtraParamsWindow::ExtraParamsWindow(AppState& app, std::function<void()> save)
    : app_(app), save_(std::move(save)), helpPage_(menu::pageAddress(kExtraParamsHelpPage)) {}

ExtraParamsWindow::~ExtraParamsWindow() {
    destroy();
}

bool ExtraParamsWindow::create(HWND owner) {
    if (!createFrame(kClassName, kExtraParamsCaption, kExtraParamsWindowWidth,
                     kExtraParamsWindowHeight, owner)) {
        return false;
    }
    createControls();
    setBoxText(app_.extraParams.get());
    return true;
}

void ExtraParamsWindow::createControls() {
    for (const ExtraParamsControlLayout& layout : kExtraParamsForm) {
        const wchar_t* windowClass = WC_STATICW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        std::string text(layout.text);
        switch (layout.control) {
            case ExtraParamsControl::附加参数框:
                windowClass = WC_EDITW;
                style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
                extended = WS_EX_CLIENTEDGE;
                break;
            case ExtraParamsControl::图片框3:
                // SS_NOTIFY reports the left button's press as STN_CLICKED.
                style |= SS_NOTIFY | SS_ICON | SS_REALSIZECONTROL;
                break;
            case ExtraParamsControl::超级链接框2:
                style |= SS_NOTIFY | SS_LEFT;
                text = helpPage_;
                break;
            default:
                style |= SS_LEFT;
                break;
        }
        // Created in its place at the window's DPI, as layOut places it.
        const std::wstring wide = toWide(text);
        createControl(extended, windowClass, wide.c_str(), style, layout.x, layout.y, layout.width,
                      layout.height, extraParamsControlId(layout.control));
    }
    layOut();
}

void ExtraParamsWindow::layOut() {
    font_ = createFormFont(dpi());
    // The glyph the control shows goes only once the control has the new one.
    UniqueIcon glyph =
        iconFromPngResource(pictureResource(VEXTRAL_PNG_SAVE, pictureScaleForDpi(dpi())));
    for (const ExtraParamsControlLayout& layout : kExtraParamsForm) {
        HWND control = child(extraParamsControlId(layout.control));
        if (layout.control == ExtraParamsControl::图片框3 && glyph) {
            // Setting the icon sizes the control to it; the form's place and size follow.
            SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(glyph.get()), 0);
        }
        placeControl(control, font_.get(), layout.x, layout.y, layout.width, layout.height);
    }
    if (glyph) {
        saveGlyph_ = std::move(glyph);
    }
}

HWND ExtraParamsWindow::child(int id) const {
    return GetDlgItem(handle(), id);
}

bool ExtraParamsWindow::isClickable(HWND control) const {
    return control != nullptr && (control == child(kSaveId) || control == child(kLinkId));
}

std::string ExtraParamsWindow::boxText() const {
    return windowText(child(kBoxId));
}

void ExtraParamsWindow::setBoxText(std::string_view text) {
    setWindowText(child(kBoxId), text);
}

LRESULT ExtraParamsWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kSaveId) {
                if (save_) {
                    save_();
                }
                return 0;
            }
            if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kLinkId) {
                openWebPage(handle(), helpPage_);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == child(kLinkId)) {
                const LRESULT brush = defaultProcedure(message, wParam, lParam);
                SetTextColor(reinterpret_cast<HDC>(wParam), kLinkColour);
                return brush;
            }
            break;
        case WM_SETCURSOR:
            if (isClickable(reinterpret_cast<HWND>(wParam))) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
