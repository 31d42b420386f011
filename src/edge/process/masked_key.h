#pragma once

#include <string>
#include <string_view>

namespace vextral {

// What 附加参数框 shows in place of each key the edge reads (-k): any program of the user may read
// a window's text, also an elevated window's, so the key itself never stands in it.
inline constexpr std::string_view kEdgeKeyMask = "********";

// The extra options (GBK) with the argument of every -k the edge reads replaced by kEdgeKeyMask;
// the options as they are when they hold no key.
std::string maskEdgeKey(std::string_view options);

// The options the user typed into a box that showed maskEdgeKey(stored), with every key still
// standing as kEdgeKeyMask given back the stored key (the one the edge read: the last -k).
// Unchanged text gives `stored` byte for byte; a key the user typed over the mask stays theirs.
std::string unmaskEdgeKey(std::string_view typed, std::string_view stored);

}  // namespace vextral
