#include "edge/process/address_checks.h"

namespace vextral {
namespace {

// Empty parts count: "10..0.5" gives four parts and an empty text gives one. The views point into
// the caller's text and must not outlive it.
std::vector<std::string_view> splitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// The part's leading decimal number. Only whether it lies in a small range matters, so the value
// is kept from growing past what any check asks about.
long leadingNumber(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        // Cutting back after each digit keeps the next step at 1000009 or less, so a long row of
        // digits cannot overflow.
        if (value > 100000) {
            value = 100000;
        }
    }
    return negative ? -value : value;
}

}  // namespace

bool checkAddressForm(std::string_view address) {
    const std::vector<std::string_view> parts = splitAtDots(address);
    if (parts.size() != 4) {
        return false;
    }
    const long first = leadingNumber(parts[0]);
    // The comparison as text refuses "010" and "+10", which leadingNumber reads as 10.
    if (first < 1 || first > 255 || (parts[0] != "10" && parts[0] != "172" && parts[0] != "192")) {
        return false;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (leadingNumber(parts[i]) >= 256) {
            return false;
        }
    }
    return true;
}

bool conflictsWithLocalAddress(std::string_view address,
                               const std::vector<std::string>& localAddresses) {
    const std::vector<std::string_view> typed = splitAtDots(address);
    // False here only means that no conflict was found, not that the address is well formed.
    if (typed.size() != 4) {
        return false;
    }
    for (const std::string& local : localAddresses) {
        const std::vector<std::string_view> own = splitAtDots(local);
        if (own.size() == 4 && own[0] == typed[0] && own[1] == typed[1] && own[2] == typed[2]) {
            return true;
        }
    }
    return false;
}

}  // namespace vextral
