#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// Splits a command line into its words: words are separated by blanks (spaces and tabs); a word
// that starts with a double quote runs to the next double quote (or the end) and is kept without
// the quotes, so "" gives an empty word. GBK-safe: neither a blank nor a quote byte can be the
// trail byte of a double-byte character.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The arguments of a full command line: its words without the first (the program path).
std::vector<std::string> commandLineArguments(std::string_view fullCommandLine);

// The arguments of this process (GetCommandLineW converted to GBK). Windows build only.
std::vector<std::string> currentCommandLineArguments();

}  // namespace vextral
