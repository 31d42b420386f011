/*
 * Turns one management request into the datagrams that answer it, without touching a socket or
 * keeping anything between calls. A request is cut at blanks into words and its second word at
 * colons into tag, flag and password; the password check comes before the choice of command.
 * Replies are built as JSON text by hand, so that the order of members and the line breaks stay
 * fixed. The caller fills the state beforehand, sends the datagrams in order and acts on the stop
 * flag itself.
 */
#include "fake_edge_management.h"

#include <charconv>

namespace vextral::fake_edge {
namespace {

constexpr std::string_view kHumanHelp =
    "Help for edge management console:\n"
    "\tstop    | Gracefully exit edge\n"
    "\thelp    | This help message\n"
    "\t+verb   | Increase verbosity of logging\n"
    "\t-verb   | Decrease verbosity of logging\n"
    "\t<enter> | Display statistics\n\n";

// The parts are views into text, which must outlive them. Empty parts are kept, so "a::b" at ':'
// gives "a", "" and "b", and an empty text gives one empty part: the first part can be read
// without a check.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "\"";
}

// Members are spliced in as finished JSON, so callers quote their own values. Empty members add no
// comma: tag "3" with type "end" gives {"_tag":"3","_type":"end"} and a line feed.
std::string object(std::string_view tag, std::string_view type, std::string_view members) {
    std::string text = "{\"_tag\":" + quoted(tag) + ",\"_type\":" + quoted(type);
    if (!members.empty()) {
        text.append(",").append(members);
    }
    return text + "}\n";
}

// Two datagrams more than there are members: with no peers, "edges" still answers "begin" and
// "end".
ManagementAnswer rows(std::string_view tag, std::string_view command,
                      const std::vector<std::string>& members) {
    ManagementAnswer answer;
    answer.datagrams.push_back(object(tag, "begin", "\"cmd\":" + quoted(command)));
    for (const std::string& row : members) {
        answer.datagrams.push_back(object(tag, "row", row));
    }
    answer.datagrams.push_back(object(tag, "end", ""));
    return answer;
}

ManagementAnswer error(std::string_view tag, std::string_view text) {
    return {{object(tag, "error", "\"error\":" + quoted(text))}, false};
}

}  // namespace

std::vector<PeerEdge> parsePeerEdges(std::string_view text) {
    std::vector<PeerEdge> peers;
    for (std::string_view line : splitAt(text, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::vector<std::string> fields;
        // Four words are cut off at single blanks and the rest of the line, blanks included, is
        // desc. A line of just four words yields three fields and is dropped below.
        while (fields.size() < 4) {
            const std::size_t blank = line.find(' ');
            if (blank == std::string_view::npos) {
                break;
            }
            fields.emplace_back(line.substr(0, blank));
            line.remove_prefix(blank + 1);
        }
        if (fields.size() == 4 && !line.empty()) {
            peers.push_back({fields[0], fields[1], fields[2], fields[3], std::string(line)});
        }
    }
    return peers;
}

std::optional<std::uint16_t> managementPortOf(std::string_view option) {
    if (option.empty()) {
        return 5644;
    }
    unsigned port = 0;
    const auto [end, failure] = std::from_chars(option.data(), option.data() + option.size(), port);
    // The whole text must be a number: "5645x" stops early and is refused. The range is checked
    // before the cast, which would turn 65536 into 0.
    if (failure != std::errc() || end != option.data() + option.size() || port == 0 ||
        port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

ManagementAnswer answerManagement(std::string_view request, const ManagementState& state) {
    while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) {
        request.remove_suffix(1);
    }
    const std::vector<std::string_view> words = splitAt(request, ' ');
    // Words after the third are ignored. An empty second word, as two blanks after "r" give,
    // counts as no request.
    if (words.size() < 3 || (words[0] != "r" && words[0] != "w") || words[1].empty()) {
        return {{std::string(kHumanHelp)}, false};
    }
    const std::vector<std::string_view> options = splitAt(words[1], ':');
    const std::string_view tag = options[0];
    const bool authenticated =
        options.size() >= 3 && options[1] == "1" && options[2] == state.password;
    const bool triedPassword = options.size() >= 2 && options[1] == "1";
    // A read may leave the password out, but a wrong one is refused even there: "r 3 edges" is
    // answered, "r 3:1" is not. A write of an unknown command without a password gets "badauth",
    // since this comes first.
    if ((triedPassword && !authenticated) || (words[0] == "w" && !authenticated)) {
        return error(tag, "badauth");
    }
    const std::string_view command = words[2];
    // Each command is tied to its verb; with the other one, as in "w 3:1:x edges", it falls
    // through to "unknowncmd".
    if (command == "edges" && words[0] == "r") {
        std::vector<std::string> members;
        for (const PeerEdge& peer : state.peers) {
            // The real edge breaks its rows before these members.
            members.push_back(
                "\"mode\":" + quoted(peer.mode) + ",\"ip4addr\":" + quoted(peer.ip4addr) +
                ",\"purgeable\":0,\"local\":0,\"macaddr\":" + quoted(peer.macaddr) +
                ",\"sockaddr\":" + quoted(peer.sockaddr) + ",\"desc\":" + quoted(peer.desc) +
                ",\"last_p2p\":0,\n\"last_sent_query\":0,\n\"last_seen\":" +
                std::to_string(state.now));
        }
        return rows(tag, command, members);
    }
    if (command == "communities" && words[0] == "r") {
        ManagementAnswer answer = rows(tag, command, {"\"community\":" + quoted(state.community)});
        answer.datagrams[1].pop_back();  // the real edge ends this row without a line break
        return answer;
    }
    if (command == "timestamps" && words[0] == "r") {
        const auto low = [](std::int64_t time) { return std::to_string(time & 0xFFFFFFFF); };
        const auto high = [](std::int64_t time) { return std::to_string(time >> 32); };
        // A start of 1797478034 fits in 32 bits, so last_super prints 0 and the real last_super
        // moves on to last_p2p.
        if (state.shiftedTimes) {
            return rows(tag, command,
                        {"\"start_time\":" + low(state.startTime) + ",\"last_super\":" +
                         high(state.startTime) + ",\"last_p2p\":" + low(state.lastSuper)});
        }
        return rows(tag, command,
                    {"\"start_time\":" + std::to_string(state.startTime) +
                     ",\"last_super\":" + std::to_string(state.lastSuper) + ",\"last_p2p\":0"});
    }
    if (command == "stop" && words[0] == "w") {
        ManagementAnswer answer = rows(tag, command, {"\"keep_running\":0"});
        answer.stop = true;
        return answer;
    }
    return error(tag, "unknowncmd");
}

}  // namespace vextral::fake_edge
