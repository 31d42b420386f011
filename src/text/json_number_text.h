#pragma once

#include <string>

namespace vextral::json {

// The text JavaScript gives a number (Number.prototype.toString with radix 10): the shortest
// digits that read back to the same double, plain for decimal exponents from -7 to 20 and in
// exponent form ("1e+21", "1.5e-7") beyond; "NaN", "Infinity", "-Infinity"; -0 gives "0".
std::string javaScriptNumberText(double value);

}  // namespace vextral::json
