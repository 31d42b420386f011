#pragma once

#include <string_view>

namespace vextral {

// Whether `text` (UTF-16) comes back exactly from the code page `codePage`: converted without
// best-fit mapping, with no character replaced by the code page's default character, and
// converted back to the same UTF-16. A best fit would turn characters the code page lacks into
// look-alikes it has (U+FF02 into '"' in 1252, U+00A5 into '\' in 932), which an ANSI program's
// command line then reads as quotes and escapes. The empty text survives every code page; an
// unknown code page keeps no text. Windows build only.
bool survivesCodePage(std::u16string_view text, unsigned codePage);

// The same for the system's ANSI code page (GetACP), in which every ANSI program, such as the
// edge, receives its command line. Windows build only.
bool survivesSystemCodePage(std::u16string_view text);

}  // namespace vextral
