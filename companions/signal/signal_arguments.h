#pragma once

// The signal tool's command line: exactly one argument, the id of the process to signal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// A process id in plain decimal: digits only (no sign, blank or other character), from 1 to
// 4294967295.
std::optional<std::uint32_t> parseProcessId(std::string_view text);

// What the tool is asked to do: the process to signal, or a one-line reason to refuse.
struct SignalRequest {
    std::uint32_t processId = 0;
    std::string refusal;  // empty when processId is the one to signal
};

// Checks the arguments after the program name; the tool never signals its own process.
SignalRequest readSignalRequest(const std::vector<std::string>& arguments, std::uint32_t ownId);

}  // namespace vextral
