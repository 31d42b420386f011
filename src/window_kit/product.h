#pragma once

#include <string>
#include <string_view>

namespace vextral {

namespace texts {
inline constexpr std::string_view kProductName = "Vextral";
}  // namespace texts

// A page of the maker's web site: "https://" + the maker's web host (a build setting) + path.
std::string pageAddress(std::string_view path);

}  // namespace vextral
