#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// The text (UTF-16, so that no byte of a double-byte character is taken for a backslash or a
// quote) as one argument of a Windows command line: unchanged unless it is empty or holds a
// blank, a tab or a double quote; then in double quotes, each quote escaped with a backslash and
// the backslashes before a quote or before the closing quote doubled, so that CommandLineToArgvW
// (and the C runtime's split) gives the text back whole.
std::u16string commandLineArgument(std::u16string_view text);

// What an edge run is started with (GBK texts).
struct EdgeRunOptions {
    std::string server;                  // supernode "host:port"
    std::string groupName;               // a plain word
    std::optional<std::string> address;  // a fixed address, as typed; none: assigned
    bool relayOnly = false;              // 强制中转 checked and "P2P" stored as "no"
    // The password of the edge's management port that the launcher gives it; none: the extra
    // options name their own.
    std::optional<std::string> managementPassword;
    // A file of options that hands the edge its password instead of the command line, which
    // other programs can read; none: the password goes on the command line.
    std::optional<std::wstring> optionsFile;
    std::string extraParams;  // one line of further options, as the user wrote it
};

// The edge's options after its quoted path, each piece beginning with a blank: " <optionsFile>"
// first when there is one (n2n reads a first argument that is no option as a file of options),
// then " -x 1 -l <server> -c <group>", " -a <address>", " -S1",
// " --management-password <password>" (without an options file) and " <extraParams>" when given.
// The extra options come last: the edge stops reading at an option it does not know, and the
// launcher's own must be read. UTF-16, as the command line the edge is started with.
std::u16string edgeOptions(const EdgeRunOptions& options);

}  // namespace vextral
