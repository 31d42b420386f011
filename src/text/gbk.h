#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The program's texts are GBK (code page 936) byte strings. These conversions are the one place
// where they meet Unicode: the Windows build uses the system's code page 936 tables, the native
// build iconv. Both give the same results:
// - a byte sequence that is not GBK becomes U+FFFD, one per offending byte;
// - a character that GBK cannot hold becomes "?";
// - a UTF-16 surrogate without its partner, or malformed UTF-8, counts as such a character.
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view text);
std::string utf8ToGbk(std::string_view utf8);

// A reply decoded from UTF-8: without the byte-order mark that many web servers put before the
// body. Use it for every text that comes from the network as UTF-8; a mark left in would become
// "?" in GBK and spoil the JSON in front of which it stands.
std::string_view withoutUtf8ByteOrderMark(std::string_view utf8);
std::string utf8ReplyToGbk(std::string_view utf8);

// The length in bytes of the GBK character that starts at `at` (below gbk.size()): 2 for a lead
// byte (0x81 to 0xFE) followed by a trail byte (0x40 to 0xFE, except 0x7F), 1 otherwise. Every
// scan over GBK bytes steps with it, so a trail byte (0x5C "\", or an ASCII letter) never counts
// as a character of its own.
std::size_t gbkCharLength(std::string_view gbk, std::size_t at);

// The position of the last `ascii` byte in a GBK text that is a character of its own, not the
// second byte of a double-byte character (such as the 0x5C in some characters); npos when none.
std::size_t findLastAsciiChar(std::string_view gbk, char ascii);

// Malformed sequences become U+FFFD, one per offending byte.
std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace vextral
