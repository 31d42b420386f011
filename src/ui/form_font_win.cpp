/*
 * Makes the forms' font; the height -12 means characters 12 pixels high, 9 points at 96 DPI.
 */
#include "ui/form_font_win.h"

namespace vextral {

UniqueFont createFormFont() {
    return UniqueFont(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, L"SimSun"));
}

}  // namespace vextral
