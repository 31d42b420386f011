/*
 * Shows texts through the wide-character message box. The converted strings are temporaries that
 * live until MessageBoxW returns, so their pointers stay valid.
 */
#include "window_kit/message_box_win.h"

#include "text/wide_text_win.h"
#include "window_kit/product.h"

namespace vextral {

int messageBox(HWND owner, std::string_view text, UINT style) {
    return messageBox(owner, texts::kProductName, text, style);
}

int messageBox(HWND owner, std::string_view caption, std::string_view text, UINT style) {
    return MessageBoxW(owner, toWide(text).c_str(), toWide(caption).c_str(), style);
}

}  // namespace vextral
