/*
 * Quotes the path so that spaces cannot split it, and appends the arguments exactly as given.
 */
#include "edge/companions/companions.h"

namespace vextral {

std::wstring companionCommandLine(const std::wstring& path, std::wstring_view arguments) {
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) {
        commandLine += L" ";
        commandLine += arguments;
    }
    return commandLine;
}

}  // namespace vextral
