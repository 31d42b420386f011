#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The environment block for a child that must unpack and write only into `tempDirectory`: the
// entries of `block` (a system environment block: "NAME=value" entries, each ending in a zero
// character, the block ending in one more), without TEMP and TMP in any letter case, followed by
// TEMP and TMP set to `tempDirectory` (without a trailing backslash). The result is such a block
// again. Inherited TEMP and TMP come from the user's own settings, which any program of the user
// may point anywhere.
std::wstring environmentWithTemp(std::wstring_view block, std::wstring_view tempDirectory);

}  // namespace vextral
