/*
 * Shows the window in which the extra options are edited. create builds the frame, then the
 * controls from kExtraParamsForm, and then fills the box from app_.extraParams. The box holds what
 * maskEdgeKey makes of the options, while shownOptions_ keeps them as given; boxText combines the
 * two to get the options back. Clicks arrive in onMessage, which runs the save callback or opens
 * the help page.
 */
#include "edge/extra_params_window_win.h"

#include <commctrl.h>

#include "core/app_state.h"
#include "edge/extra_params_form.h"
#include "edge/process/masked_key.h"
#include "res/resource_ids.h"
#include "window_kit/product.h"
#include "window_kit/web_page_win.h"
#include "window_kit/window_text_win.h"

namespace vextral {
namespace {

constexpr COLORREF kLinkColour = RGB(0, 102, 204);

// Ids follow the enum's order: the save picture has the value 4, so its id is 104.
const int kSaveId = extraParamsControlId(ExtraParamsControl::图片框3);
const int kLinkId = extraParamsControlId(ExtraParamsControl::超级链接框2);
const int kBoxId = extraParamsControlId(ExtraParamsControl::附加参数框);

}  // namespace

ExtraParamsWindow::ExtraParamsWindow(AppState& app, std::function<void()> save)
    : app_(app), save_(std::move(save)), helpPage_(pageAddress(kExtraParamsHelpPage)) {}

ExtraParamsWindow::~ExtraParamsWindow() {
    // The members still exist while this body runs, so a message handled during destroy() can use
    // them.
    destroy();
}

bool ExtraParamsWindow::create(HWND owner) {
    if (!createFrame(kClassName, kExtraParamsCaption, kExtraParamsWindowWidth,
                     kExtraParamsWindowHeight, owner)) {
        return false;
    }
    if (!createForm(form())) {
        // Without its controls the frame is of no use, so it goes too before create reports
        // failure.
        destroy();
        return false;
    }
    setBoxText(app_.extraParams.get());
    return true;
}

std::vector<FormControl> ExtraParamsWindow::form() const {
    std::vector<FormControl> form;
    for (const ExtraParamsControlLayout& layout : kExtraParamsForm) {
        FormControl control{.id = extraParamsControlId(layout.control),
                            .x = layout.x,
                            .y = layout.y,
                            .width = layout.width,
                            .height = layout.height,
                            .text = std::string(layout.text)};
        switch (layout.control) {
            case ExtraParamsControl::附加参数框:
                control.windowClass = WC_EDITW;
                // Without ES_AUTOHSCROLL a long option line wraps in the box, while Return makes a
                // real second line, which saveExtraParams refuses.
                control.style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
                control.extendedStyle = WS_EX_CLIENTEDGE;
                break;
            case ExtraParamsControl::图片框3:
                // SS_NOTIFY reports the left button's press as STN_CLICKED.
                control.style |= SS_NOTIFY | SS_ICON | SS_REALSIZECONTROL;
                control.glyph = VEXTRAL_PNG_SAVE;
                control.handCursor = true;
                break;
            case ExtraParamsControl::超级链接框2:
                control.style |= SS_NOTIFY | SS_LEFT;
                control.text = helpPage_;
                control.handCursor = true;
                break;
            default:
                control.style |= SS_LEFT;
                break;
        }
        form.push_back(std::move(control));
    }
    return form;
}

HWND ExtraParamsWindow::child(int id) const {
    return formControl(id);
}

std::string ExtraParamsWindow::boxText() const {
    return unmaskEdgeKey(windowText(child(kBoxId)), shownOptions_);
}

void ExtraParamsWindow::setBoxText(std::string_view text) {
    // Must change together with the box, because boxText gives this text to unmaskEdgeKey as the
    // one the box was filled from.
    shownOptions_ = std::string(text);
    setWindowText(child(kBoxId), maskEdgeKey(text));
}

LRESULT ExtraParamsWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // STN_CLICKED is 0, a code that other commands carry too, so the id has to match as
            // well.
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
                // The default procedure goes first: it may set colours of its own, and it gives
                // the brush this message must return. The link's colour is set after it so that it
                // holds.
                const LRESULT brush = defaultProcedure(message, wParam, lParam);
                SetTextColor(reinterpret_cast<HDC>(wParam), kLinkColour);
                return brush;
            }
            break;
    }
    return defaultProcedure(message, wParam, lParam);
}

}  // namespace vextral
