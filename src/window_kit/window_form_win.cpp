// WindowBase's form: controls made from a table and laid out at the window's DPI.
#include <utility>

#include "text/wide_text_win.h"
#include "window_kit/dpi_scale.h"
#include "window_kit/form_font_win.h"
#include "window_kit/png_picture_win.h"
#include "window_kit/window_base_win.h"

namespace vextral {

bool WindowBase::createForm(std::vector<FormControl> form, FontMaker makeFont) {
    form_ = std::move(form);
    makeFont_ = makeFont ? makeFont : &createFormFont;
    formFont_ = makeFont_(dpi_);
    glyphs_.clear();
    for (const FormControl& layout : form_) {
        // Made in its place at the window's DPI, as layOutForm places it: other programs may look
        // for the controls by place as soon as they exist.
        const std::wstring text = toWide(layout.text);
        HWND control =
            createControl(layout.extendedStyle, layout.windowClass, text.c_str(), layout.style,
                          layout.x, layout.y, layout.width, layout.height, layout.id);
        if (!control) {
            return false;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
        if (UniqueIcon glyph = setGlyph(control, layout)) {
            glyphs_.push_back(std::move(glyph));
            placeControl(control, formFont_.get(), layout.x, layout.y, layout.width, layout.height);
        }
    }
    return true;
}

void WindowBase::layOutForm() {
    UniqueFont font = makeFont_ ? makeFont_(dpi_) : createFormFont(dpi_);
    std::vector<UniqueIcon> glyphs;
    for (const FormControl& layout : form_) {
        HWND control = formControl(layout.id);
        if (UniqueIcon glyph = setGlyph(control, layout)) {
            glyphs.push_back(std::move(glyph));
        }
        placeControl(control, font.get(), layout.x, layout.y, layout.width, layout.height);
    }
    // The font and glyphs the controls showed go only once every control has the new ones.
    formFont_ = std::move(font);
    glyphs_ = std::move(glyphs);
}

HWND WindowBase::formControl(int id) const {
    return GetDlgItem(window_, id);
}

UniqueIcon WindowBase::setGlyph(HWND control, const FormControl& layout) const {
    if (layout.glyph == 0) {
        return {};
    }
    UniqueIcon glyph = iconFromPngResource(pictureResource(layout.glyph, pictureScaleForDpi(dpi_)));
    if (glyph) {
        // Setting the icon sizes the control to it; the form's place and size follow.
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(glyph.get()), 0);
    }
    return glyph;
}

bool WindowBase::showsHandCursor(HWND control) const {
    if (control == nullptr) {
        return false;
    }
    for (const FormControl& layout : form_) {
        if (layout.handCursor && formControl(layout.id) == control) {
            return true;
        }
    }
    return false;
}

}  // namespace vextral
