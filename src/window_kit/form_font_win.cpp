/*
 * Creates the form font through GDI. The negative height asks for character height instead of cell
 * height: 144 DPI gives -18.
 */
#include "window_kit/form_font_win.h"

#include "window_kit/dpi_scale.h"

namespace vextral {

UniqueFont createFormFont(int dpi) {
    return UniqueFont(CreateFontW(-scaleForDpi(12, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"SimSun"));
}

}  // namespace vextral
