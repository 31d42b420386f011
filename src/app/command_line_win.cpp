/*
 * Converts to GBK before splitting, because the splitter works on bytes, not UTF-16 units.
 */
#include <windows.h>

#include "app/command_line.h"
#include "text/gbk.h"

namespace vextral {

std::vector<std::string> currentCommandLineArguments() {
    const auto* text = reinterpret_cast<const char16_t*>(GetCommandLineW());
    return commandLineArguments(utf16ToGbk(text));
}

}  // namespace vextral
