/*
 * Passes the address as wide text to ShellExecuteW and does not report the result.
 */
#include "ui/web_page_win.h"

#include <shellapi.h>

#include "text/wide_text_win.h"

namespace vextral {

void openWebPage(HWND owner, std::string_view url) {
    ShellExecuteW(owner, L"open", toWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vextral
