/*
 * Accepts exactly one usable process id; any other input yields a refusal text and leaves
 * processId at 0.
 */
#include "signal_arguments.h"

namespace vextral {

std::optional<std::uint32_t> parseProcessId(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value never exceeds 4294967295 before the next
        // multiplication and 64 bits cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    // Testing the value rather than the text refuses 000 as well, while 0042 still gives 42.
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

SignalRequest readSignalRequest(const std::vector<std::string>& arguments, std::uint32_t ownId) {
    SignalRequest request;
    if (arguments.size() != 1) {
        request.refusal = "usage: signal_vextral <process id>";
        return request;
    }
    const std::optional<std::uint32_t> id = parseProcessId(arguments[0]);
    if (!id) {
        request.refusal = "not a process id: \"" + arguments[0] + "\"";
    } else if (*id == ownId) {
        request.refusal = "refusing to signal the signal tool's own process";
    } else {
        request.processId = *id;
    }
    return request;
}

}  // namespace vextral
