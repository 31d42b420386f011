#pragma once

#include <windows.h>

#include <string>

namespace vextral {

// The system's own wording of an error code (FormatMessage, in the user's language) as GBK text,
// without the line break and blanks it ends with, such as "拒绝访问。". A code the system has no
// text for gives "错误代码 " and the number.
std::string systemErrorText(DWORD code);

}  // namespace vextral
