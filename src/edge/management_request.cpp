/*
 * Finds the management port and password among the edge's options and builds the text line of a
 * request. Options are scanned left to right, so the last of a repeated one wins. A request is
 * built whole or refused with nullopt.
 */
#include "edge/management_request.h"

#include <charconv>
#include <vector>

#include "app/command_line.h"

namespace vextral {
namespace {

constexpr std::string_view kPortOption = "-t";
constexpr std::string_view kPasswordOption = "--management-password";

std::optional<std::uint16_t> portNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so the end check refuses "56x"; 0 and 65536 fail on
    // range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool holdsAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

ManagementTarget managementTarget(std::string_view extraParams) {
    ManagementTarget target;
    const std::vector<std::string> words = splitCommandLine(extraParams);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool hasNext = i + 1 < words.size();
        std::optional<std::string_view> port;
        if (word == kPortOption && hasNext) {
            // Stepping over the value keeps it from being read as an option itself.
            port = words[++i];
        } else if (word.size() > kPortOption.size() && word.starts_with(kPortOption) &&
                   word[kPortOption.size()] != '-') {
            // The joined form: "-t5000" gives "5000".
            port = word.substr(kPortOption.size());
        } else if (word == kPasswordOption && hasNext) {
            target.password = words[++i];
        } else if (word.starts_with(kPasswordOption) && word.size() > kPasswordOption.size() &&
                   word[kPasswordOption.size()] == '=') {
            target.password = word.substr(kPasswordOption.size() + 1);
        }
        // An unusable later port also discards an earlier good one: "-t 5000 -t x" ends at the
        // default.
        if (port) {
            // The edge reads the number as it is; one it cannot use leaves its default here.
            target.port = portNumber(*port).value_or(kDefaultManagementPort);
        }
    }
    return target;
}

std::optional<std::string> managementRequestLine(ManagementAccess access, std::string_view tag,
                                                 std::string_view password,
                                                 std::string_view command) {
    constexpr std::string_view kBreaks = " \t\r\n";
    // Blanks and colons separate the fields, so the tag may hold neither; the command comes last
    // and may hold blanks.
    if (tag.empty() || command.empty() || holdsAny(tag, ":\t\r\n ") || holdsAny(command, "\r\n")) {
        return std::nullopt;
    }
    std::string line;
    if (access == ManagementAccess::Read) {
        line.append("r ").append(tag);
    } else {
        // Only requests other than Read need the password, so a missing one does not stop reads.
        if (password.empty() || holdsAny(password, kBreaks) || holdsAny(password, ":")) {
            return std::nullopt;
        }
        // Tag "7", password "pw" and command "stop" give "w 7:1:pw stop".
        line.append("w ").append(tag).append(":1:").append(password);
    }
    line.append(" ").append(command);
    if (line.size() > kLongestManagementRequest) {
        return std::nullopt;
    }
    return line;
}

}  // namespace vextral
