#include "edge/management/management_request.h"

#include <algorithm>
#include <limits>

#include "edge/process/edge_arguments.h"
#include "edge/process/edge_option_reader.h"
#include "text/gbk.h"

namespace vextral {
namespace {

constexpr std::u16string_view kPortOption = u"t";
constexpr std::u16string_view kPasswordOption = u"management-password";

// The value C's atoi gives for the text: blanks skipped, a sign, then digits up to the first
// other character; a value beyond an int stays at the int's limit, as the Windows C runtime's
// does.
int atoiValue(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') {
        ++at;
    }
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = std::min(value * 10 + (text[at] - '0'), kLimit);
    }
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int>(value);
}

bool holdsAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

ManagementTarget managementTarget(std::string_view extraParams) {
    ManagementTarget target;
    const std::vector<std::u16string> words = splitEdgeArguments(gbkToUtf16(extraParams));
    for (const EdgeOption& option : readEdgeOptions(words)) {
        if (option.name == kPortOption) {
            // The edge keeps an int, which binding cuts to a port's 16 bits (mod 65536).
            target.port = static_cast<std::uint16_t>(atoiValue(utf16ToGbk(*option.argument)));
        } else if (option.name == kPasswordOption) {
            target.password = utf16ToGbk(*option.argument);
            target.passwordGiven = true;
        }
    }
    return target;
}

std::optional<std::string> managementRequestLine(ManagementAccess access, std::string_view tag,
                                                 std::string_view password,
                                                 std::string_view command) {
    constexpr std::string_view kBreaks = " \t\r\n";
    if (tag.empty() || command.empty() || holdsAny(tag, ":\t\r\n ") || holdsAny(command, "\r\n")) {
        return std::nullopt;
    }
    if (password.empty() || holdsAny(password, kBreaks) || holdsAny(password, ":")) {
        return std::nullopt;
    }
    std::string line = access == ManagementAccess::Read ? "r " : "w ";
    line.append(tag).append(":1:").append(password).append(" ").append(command);
    if (line.size() > kLongestManagementRequest) {
        return std::nullopt;
    }
    return line;
}

}  // namespace vextral
