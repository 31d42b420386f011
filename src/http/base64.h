#pragma once

#include <string>
#include <string_view>

namespace vextral {

// Base64 of RFC 4648: standard alphabet, "=" filling the last group.
std::string base64Encode(std::string_view bytes);

// The value of a Basic Proxy-Authorization header for these GBK credentials.
std::string basicAuthorization(std::string_view user, std::string_view password);

}  // namespace vextral
