#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vextral {

// The character codes (UTF-16) that postText posts for a GBK text, in order: each character's
// code followed by 0. Like every text, it ends at its first zero byte. Bytes that are not GBK
// post U+FFFD, one per byte.
std::vector<std::uint16_t> characterMessageCodes(std::string_view gbk);

// What readOutput gives for the bytes a read delivered: they end before the first zero byte.
std::string_view textBeforeZero(std::string_view bytes);

}  // namespace vextral
