#pragma once

#include <string>
#include <string_view>

namespace vextral {

// Tidies a multi-line edit text: drops one leading and one trailing CR LF, then collapses runs of
// empty lines (a CR at the start or after a line break, an LF at the end or before one).
std::string cleanBlankLines(std::string_view text);

}  // namespace vextral
