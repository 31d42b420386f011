#include "edge/process/edge_command_line.h"

#include "text/gbk.h"

namespace vextral {

std::u16string commandLineArgument(std::u16string_view text) {
    // An empty text stands as "": left out, it would give no argument at all, and the option
    // before it would take the next option as its value.
    if (!text.empty() && text.find_first_of(u" \t\"") == std::u16string_view::npos) {
        return std::u16string(text);
    }
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands doubled, and the quote
        // itself escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string edgeOptions(const EdgeRunOptions& options) {
    // Each value is one argument, whatever it holds: none can add options of its own.
    std::u16string line;
    if (options.optionsFile) {
        line += u" " + commandLineArgument(std::u16string(options.optionsFile->begin(),
                                                          options.optionsFile->end()));
    }
    line += u" -x 1 -l " + commandLineArgument(gbkToUtf16(options.server)) + u" -c " +
            commandLineArgument(gbkToUtf16(options.groupName));
    if (options.address) {
        line += u" -a " + commandLineArgument(gbkToUtf16(*options.address));
    }
    if (options.relayOnly) {
        line += u" -S1";
    }
    if (options.managementPassword && !options.optionsFile) {
        line += u" --management-password " +
                commandLineArgument(gbkToUtf16(*options.managementPassword));
    }
    if (!options.extraParams.empty()) {
        line += u" " + gbkToUtf16(options.extraParams);
    }
    return line;
}

}  // namespace vextral
