/*
 * Replaces the clipboard's content with one text and tells whether it was stored.
 */
#include "window_kit/clipboard_win.h"

#include <algorithm>
#include <string>

#include "text/wide_text_win.h"

namespace vextral {

bool putOnClipboard(HWND owner, std::string_view text) {
    const std::wstring wide = toWide(text);
    if (!OpenClipboard(owner)) {
        return false;
    }
    bool stored = false;
    if (EmptyClipboard()) {
        // CF_UNICODETEXT ends at a zero character, which is counted in: 3 characters take (3 + 1)
        // * 2 = 8 bytes.
        const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (void* target = memory ? GlobalLock(memory) : nullptr) {
            std::copy_n(reinterpret_cast<const char*>(wide.c_str()), bytes,
                        static_cast<char*>(target));
            // The block has to be unlocked before it is handed to the clipboard.
            GlobalUnlock(memory);
            stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (memory && !stored) {
            GlobalFree(memory);  // the clipboard owns it only after SetClipboardData succeeded
        }
    }
    CloseClipboard();
    return stored;
}

}  // namespace vextral
