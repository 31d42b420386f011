// Command lines: the launcher's own arguments split into words, and the edge's options with the
// server quoted as one argument. Splitting the edge's command line by the Windows rules must
// give the server back whole, whatever the server text holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "edge/process/edge_command_line.h"
#include "fuzz_check.h"

namespace {

// The arguments of a command line as CommandLineToArgvW and the C runtime split it (past the
// program name): blanks separate arguments outside quotes; 2n backslashes before a quote give
// n and the quote opens or closes quoting, 2n+1 give n and a literal quote; other backslashes
// stand for themselves; inside quotes, a doubled quote gives one quote.
std::vector<std::u16string> windowsArguments(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
            ++at;
        if (at == line.size())
            return arguments;
        std::u16string argument;
        bool quoted = false;
        while (at < line.size()) {
            const char16_t c = line[at];
            if (!quoted && (c == u' ' || c == u'\t'))
                break;
            if (c == u'\\') {
                std::size_t backslashes = 0;
                while (at < line.size() && line[at] == u'\\') {
                    ++backslashes;
                    ++at;
                }
                if (at < line.size() && line[at] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument += u'"';
                        ++at;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    argument += u'"';
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            argument += c;
            ++at;
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The launcher's own command line: a word that holds a blank (or none at all) was quoted.
    const std::vector<std::string> words = splitCommandLine(input);
    std::size_t wordBytes = 0;
    for (const std::string& word : words) {
        if (word.empty() || word.find_first_of(" \t") != std::string::npos)
            FUZZ_CHECK(input.find("\"" + word) != std::string_view::npos);
        wordBytes += word.size();
    }
    FUZZ_CHECK(wordBytes <= input.size());
    const std::vector<std::string> arguments = commandLineArguments(input);
    FUZZ_CHECK(arguments.size() == (words.empty() ? 0 : words.size() - 1));

    // The server as one argument of the edge's command line, after a program path and before the
    // options that follow it.
    const std::u16string server = gbkToUtf16(input);
    FUZZ_CHECK(windowsArguments(commandLineArgument(server)) ==
               std::vector<std::u16string>{server});
    EdgeRunOptions options;
    options.server = std::string(input);
    options.groupName = "group";
    const std::u16string line = u"\"C:\\temp\\edge_vextral.exe\"" + edgeOptions(options);
    const std::vector<std::u16string> edgeArguments = windowsArguments(line);
    FUZZ_CHECK(edgeArguments.size() >= 7);
    FUZZ_CHECK(edgeArguments[3] == u"-l" && edgeArguments[4] == server);
    FUZZ_CHECK(edgeArguments[5] == u"-c" && edgeArguments[6] == u"group");
    return 0;
}
