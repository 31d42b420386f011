#include "text/json_number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vextral::json {

std::string javaScriptNumberText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (value == 0)
        return "0";
    if (value < 0)
        return "-" + javaScriptNumberText(-value);
    if (std::isinf(value))
        return "Infinity";

    // Shortest round-trip digits in the form "d.ddde+XX"; when several digit strings are equally
    // short, to_chars picks the one closest to the value, as the language requires.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    if (digits.size() > 1)
        digits.erase(1, 1);  // the decimal point
    const int k = static_cast<int>(digits.size());
    // value = 0.digits * 10^n
    const int n = std::atoi(scientific.c_str() + e + 1) + 1;

    if (k <= n && n <= 21)
        return digits + std::string(n - k, '0');
    if (0 < n && n <= 21)
        return digits.substr(0, n) + "." + digits.substr(n);
    if (-6 < n && n <= 0)
        return "0." + std::string(-n, '0') + digits;
    const int exponent = n - 1;
    std::string text = digits.substr(0, 1);
    if (k > 1)
        text += "." + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
    return text;
}

}  // namespace vextral::json
