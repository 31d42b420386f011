#pragma once

#include <string>

namespace vextral {

// The verb of a method number: 0 "GET", 1 "POST", 2 "HEAD", 3 "PUT", 4 "OPTIONS", 5 "DELETE",
// 6 "TRACE", 7 "CONNECT"; any other number is "GET".
std::string methodVerb(int method);

inline constexpr int kMethodPost = 1;

}  // namespace vextral
