#include "edge/process/console_text.h"

#include "text/gbk.h"

namespace vextral {

std::vector<std::uint16_t> characterMessageCodes(std::string_view gbk) {
    std::vector<std::uint16_t> codes;
    // GBK holds no character outside the Basic Multilingual Plane: one UTF-16 unit each.
    for (const char16_t unit : gbkToUtf16(textBeforeZero(gbk))) {
        codes.push_back(static_cast<std::uint16_t>(unit));
        codes.push_back(0);
    }
    return codes;
}

std::string_view textBeforeZero(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace vextral
