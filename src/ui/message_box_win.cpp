/*
 * Shows a message box from UTF-16 conversions of its texts; the overload without a caption uses
 * the product name.
 */
#include "ui/message_box_win.h"

#include "text/wide_text_win.h"
#include "ui/main_window_texts.h"

namespace vextral {

int messageBox(HWND owner, std::string_view text, UINT style) {
    return messageBox(owner, texts::kProductName, text, style);
}

int messageBox(HWND owner, std::string_view caption, std::string_view text, UINT style) {
    return MessageBoxW(owner, toWide(text).c_str(), toWide(caption).c_str(), style);
}

}  // namespace vextral
