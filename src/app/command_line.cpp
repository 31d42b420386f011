/*
 * Cuts a command line into words in one left-to-right pass; the arguments are those words minus
 * the first.
 */
#include "app/command_line.h"

namespace vextral {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < commandLine.size()) {
        if (isBlank(commandLine[position])) {
            ++position;
            continue;
        }
        if (commandLine[position] == '"') {
            const std::size_t closing = commandLine.find('"', position + 1);
            const std::size_t end =
                closing == std::string_view::npos ? commandLine.size() : closing;
            words.emplace_back(commandLine.substr(position + 1, end - position - 1));
            // Steps past the closing quote, so "a"b gives a and b; without a closing quote
            // position becomes size + 1, which still ends the loop.
            position = end + 1;
            continue;
        }
        std::size_t end = position;
        // A quote inside a bare word is ordinary text: a"b c" gives a"b and c".
        while (end < commandLine.size() && !isBlank(commandLine[end])) {
            ++end;
        }
        words.emplace_back(commandLine.substr(position, end - position));
        position = end;
    }
    return words;
}

std::vector<std::string> commandLineArguments(std::string_view fullCommandLine) {
    std::vector<std::string> words = splitCommandLine(fullCommandLine);
    // Blank input has no first word to erase.
    if (!words.empty()) {
        words.erase(words.begin());
    }
    return words;
}

}  // namespace vextral
