/*
 * Turns bytes into Base64 text three at a time, and builds the Basic credentials value on top of
 * that by encoding the user, a colon and the password as one string.
 */
#include "http/base64.h"

#include <cstdint>

namespace vextral {

std::string base64Encode(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < bytes.size(); at += 3) {
        size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
        uint32_t group = 0;
        for (size_t i = 0; i < 3; ++i) {
            uint32_t byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0;
            group = group << 8 | byte;
        }
        // A group of count bytes gives count + 1 letters and "=" for the rest: the single byte
        // 0x4D makes the group 0x4D0000, so "TQ==".
        for (size_t i = 0; i < 4; ++i)
            encoded += i <= count ? alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return encoded;
}

std::string basicAuthorization(std::string_view user, std::string_view password) {
    std::string credentials(user);
    credentials += ':';
    credentials += password;
    return "Basic " + base64Encode(credentials);
}

}  // namespace vextral
