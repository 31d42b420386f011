#pragma once

// Reading the recorded edge output kept in tests/text/data, shared by the text tests and the
// regex benchmark.

#include <string>

namespace vextral::testing {

std::string readFixture(const std::string& name);  // a file of tests/text/data, as bytes
std::string toCrLf(const std::string& text);       // LF line ends become CR LF

}  // namespace vextral::testing
