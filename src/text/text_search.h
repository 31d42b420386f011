#pragma once

#include <string_view>

namespace vextral {

// Whether the GBK text holds `part`, ignoring the case of ASCII letters. The search steps over
// the text character by character, so a match never starts inside a double-byte character nor
// takes its trail byte (which may look like an ASCII letter) for a character of its own.
// Double-byte characters match only themselves. Every text holds the empty part.
bool containsIgnoringCase(std::string_view text, std::string_view part);

}  // namespace vextral
