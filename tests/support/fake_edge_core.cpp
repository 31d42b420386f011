/*
 * Turns text into the values a fake edge and its supernode work with, and back: command lines,
 * option files, adapter lists, addresses and datagrams come in as strings and leave as structs,
 * with an empty optional for a malformed address, host or datagram. The functions work on their
 * arguments and constant tables alone, so they share no changing state and can be called in any
 * order. optionsFileArguments yields the kind of list that parseEdgeOptions takes. The latter
 * stores the -a and -l values unchecked, in the form that parseTapAddress and parseHostPort read.
 */
#include "fake_edge_core.h"

#include "fake_edge_texts.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vextral::fake_edge {

namespace {

// Indexed by tm_mon, which counts from 0. Fixed names keep the output English, where strftime's %b
// would follow the locale.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// n2n 3.0's short options: those that take a value (attached or as the next argument), those
// whose value may only be attached (-S1, -z1, -A3) and plain flags.
constexpr std::string_view kValueOptions = "kacugmMsdlptiIJPLnRexT";
constexpr std::string_view kAttachedValueOptions = "SzA";
constexpr std::string_view kFlagOptions = "EfvhrDH";

// Expects a letter the caller has already found valid. Letters without a case here, such as 'x' or
// 'r', are accepted and have no effect. A repeated option overwrites its earlier value, except
// that -l keeps the first and -v counts.
void applyShortOption(char option, const std::string& value, EdgeOptions& options) {
    switch (option) {
        case 'c':
            options.community = value;
            break;
        case 'l':
            // The edge tries its supernodes in turn; the fake only ever its first.
            if (options.supernodeCount++ == 0) {
                options.supernode = value;
            }
            break;
        case 'a':
            options.address = value;
            break;
        case 'd':
            options.device = value;
            break;
        case 'k':
            options.key = value;
            break;
        case 'v':
            ++options.verbosity;
            break;
        case 't':
            options.managementPort = value;
            break;
        case 'h':
            options.quickHelp = true;
            break;
        default:
            break;
    }
}

// Long options: name -> the short option it stands for ('\0': no short form), and whether it
// takes a value.
struct LongOption {
    std::string_view name;
    // With '\0' the option has to be handled by name in parseEdgeOptions; select-rtt has no branch
    // there and is accepted without effect.
    char shortForm;
    bool takesValue;
};
// Names are compared whole, so an abbreviation such as --verb ends up in unknown.
constexpr std::array<LongOption, 9> kLongOptions = {{
    {"help", '\0', false},
    {"verbose", 'v', false},
    {"select-rtt", '\0', false},
    {"management-password", '\0', true},
    {"community", 'c', true},
    {"supernode-list", 'l', true},
    {"tap-device", 'd', true},
    {"euid", 'u', true},
    {"egid", 'g', true},
}};

// value may be overwritten even when the result is false: "256" stores 256 and then fails the
// range test.
bool parseOctet(std::string_view text, int& value) {
    if (text.empty() || text.size() > 3) {
        return false;
    }
    // from_chars stops at the first character that is no digit and still reports success, so it
    // takes the comparison of end to reject "5x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= 255;
}

}  // namespace

std::string traceTime(const std::tm& time) {
    char text[32];
    // A month outside 0 to 11 would index past kMonths, so it is printed as January.
    const int month = time.tm_mon >= 0 && time.tm_mon < 12 ? time.tm_mon : 0;
    std::snprintf(text, sizeof(text), "%02d/%s/%04d %02d:%02d:%02d", time.tm_mday, kMonths[month],
                  time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string traceLine(const std::tm& time, std::string_view source, std::string_view message) {
    std::string line = traceTime(time);
    line += " [";
    line += source;
    line += "] ";
    line += message;
    return line;
}

bool isTapAdapter(std::string_view description) {
    // Must stay in lower case, as only the description is folded.
    constexpr std::string_view kMark = "tap-windows";
    // Adding to start, instead of subtracting the mark's length, keeps the unsigned arithmetic
    // from wrapping when the description is shorter than the mark.
    for (std::size_t start = 0; start + kMark.size() <= description.size(); ++start) {
        std::size_t i = 0;
        // The cast matters for bytes above 127, since tolower is undefined for negative values
        // other than EOF.
        while (i < kMark.size() &&
               std::tolower(static_cast<unsigned char>(description[start + i])) == kMark[i]) {
            ++i;
        }
        if (i == kMark.size()) {
            return true;
        }
    }
    return false;
}

std::vector<TapAdapter> parseAdapterList(std::string_view text) {
    std::vector<TapAdapter> adapters;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        std::string_view entry = text.substr(0, end);
        // Removes the entry together with its separator, which is what brings the loop to its end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t start = entry.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            continue;
        }
        entry.remove_prefix(start);
        const std::size_t blank = entry.find(' ');
        // Without a blank, substr takes the whole entry as the name and the description stays
        // empty.
        TapAdapter adapter{std::string(entry.substr(0, blank)), ""};
        if (blank != std::string_view::npos) {
            adapter.description = std::string(entry.substr(blank + 1));
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::string detailedHelp(const std::vector<TapAdapter>& usable) {
    std::string text = kDetailedHelpHead;
    for (const TapAdapter& adapter : usable) {
        text += " " + adapter.name + " - " + adapter.description + "\n";
    }
    text += kDetailedHelpTail;
    return text;
}

std::string quickReference() {
    return kQuickReference;
}

// Walks the arguments once, left to right. Long options are looked up in kLongOptions and mostly
// mapped to their letter, so both spellings set the same field through applyShortOption. A value
// taken from the next argument advances index, so it is not read as an option itself, even if it
// starts with a dash: "-l", "-c" makes "-c" the supernode. Errors do not stop the walk; they
// collect in unknown.
EdgeOptions parseEdgeOptions(const std::vector<std::string>& arguments) {
    EdgeOptions options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument.rfind("--", 0) == 0) {
            std::string name = argument.substr(2);
            std::string value;
            bool hasValue = false;
            // Only the first "=" splits, so "--community=a=b" gives the value "a=b".
            if (const std::size_t equals = name.find('='); equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
                hasValue = true;
            }
            const LongOption* known = nullptr;
            for (const LongOption& option : kLongOptions) {
                if (option.name == name) {
                    known = &option;
                }
            }
            if (known == nullptr || (!known->takesValue && hasValue)) {
                options.unknown.push_back(argument);
                continue;
            }
            // "--community=" counts as having a value, an empty one, and so does not consume the
            // next argument.
            if (known->takesValue && !hasValue) {
                if (index + 1 == arguments.size()) {
                    options.unknown.push_back(argument);
                    continue;
                }
                value = arguments[++index];
            }
            // Must not be mapped to 'h' in the table, because that letter sets quickHelp, a
            // different text.
            if (known->name == "help") {
                options.detailedHelp = true;
            } else if (known->name == "management-password") {
                options.managementPassword = value;
            } else if (known->shortForm != '\0') {
                applyShortOption(known->shortForm, value, options);
            }
            continue;
        }
        // An empty argument and a lone "-" hold no option letter and are treated the same way.
        if (argument.size() < 2 || argument[0] != '-') {
            continue;  // n2n's getopt permutes: a word that is no option is passed over
        }
        // A cluster of short options, as getopt reads it: "-rE", "-x1", "-S1".
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const char option = argument[at];
            // For "-dtap0" this is "tap0" when at stands on 'd'. For "-rE" the flag 'r' ignores it
            // and the loop moves on to 'E'.
            const std::string rest = argument.substr(at + 1);
            if (kValueOptions.find(option) != std::string_view::npos) {
                if (!rest.empty()) {
                    applyShortOption(option, rest, options);
                } else if (index + 1 < arguments.size()) {
                    applyShortOption(option, arguments[++index], options);
                } else {
                    // Records the whole cluster, not just the letter that lacks its value.
                    options.unknown.push_back(argument);
                }
                break;
            }
            if (kAttachedValueOptions.find(option) != std::string_view::npos) {
                // An empty rest is valid here, so a bare "-A" is neither reported nor given the
                // next argument.
                applyShortOption(option, rest, options);
                break;
            }
            if (kFlagOptions.find(option) != std::string_view::npos) {
                applyShortOption(option, "", options);
                continue;
            }
            // Only the bad letter is recorded and the cluster goes on: "-Qv" adds "-Q" to unknown
            // and still raises verbosity.
            options.unknown.push_back(std::string("-") + option);
        }
    }
    return options;
}

bool isIpv4Address(std::string_view text) {
    int parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        int value = 0;
        if (!parseOctet(text.substr(0, dot), value)) {
            return false;
        }
        ++parts;
        // The last part has no dot after it. A trailing dot leaves an empty part instead, which
        // parseOctet rejects on the next round.
        if (dot == std::string_view::npos) {
            return parts == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

std::optional<TapAddress> parseTapAddress(std::string_view text) {
    TapAddress address;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        address.mode = std::string(text.substr(0, colon));
        if (address.mode != "static" && address.mode != "dhcp") {
            return std::nullopt;
        }
        text.remove_prefix(colon + 1);
    }
    int bits = 24;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const std::string_view suffix = text.substr(slash + 1);
        const auto [end, error] =
            std::from_chars(suffix.data(), suffix.data() + suffix.size(), bits);
        if (suffix.empty() || error != std::errc() || end != suffix.data() + suffix.size() ||
            bits < 0 || bits > 32) {
            return std::nullopt;
        }
        text = text.substr(0, slash);
    }
    if (!isIpv4Address(text)) {
        return std::nullopt;
    }
    address.ip = std::string(text);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0. With /23 the
    // shift is 9 and gives 0xFFFFFE00, that is 255.255.254.0.
    const std::uint32_t mask = bits == 0 ? 0 : 0xFFFFFFFFu << (32 - bits);
    address.mask = std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
                   std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
    return address;
}

std::optional<HostPort> parseHostPort(std::string_view text) {
    // Splits at the last colon; the host before it must not be empty but is not checked further.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(colon + 1);
    // Being unsigned, it makes from_chars refuse a minus sign. The range test must precede the
    // 16-bit cast, which would turn 65536 into 0.
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        port == 0 || port > 65535) {
        return std::nullopt;
    }
    return HostPort{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

namespace {

// The blank-separated words of a datagram.
std::vector<std::string_view> words(std::string_view text) {
    // The views point into the caller's text and must not outlive it. Runs of blanks give no empty
    // words.
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        result.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return result;
}

}  // namespace

// The "-" keeps the datagram at three words, the count parseRegisterRequest insists on. For the
// same reason the community has to be a single word.
std::string formatRegisterRequest(const RegisterRequest& request) {
    return "REGISTER_SUPER " + request.community + " " +
           (request.address.empty() ? std::string("-") : request.address);
}

std::optional<RegisterRequest> parseRegisterRequest(std::string_view datagram) {
    const std::vector<std::string_view> parts = words(datagram);
    if (parts.size() != 3 || parts[0] != "REGISTER_SUPER" ||
        (parts[2] != "-" && !isIpv4Address(parts[2]))) {
        return std::nullopt;
    }
    return RegisterRequest{std::string(parts[1]), parts[2] == "-" ? "" : std::string(parts[2])};
}

std::string formatRegisterAck(const RegisterAck& ack) {
    return "REGISTER_SUPER_ACK " + ack.address + " " + ack.mask;
}

// Unlike in a request, "-" is not accepted for either word.
std::optional<RegisterAck> parseRegisterAck(std::string_view datagram) {
    const std::vector<std::string_view> parts = words(datagram);
    if (parts.size() != 3 || parts[0] != "REGISTER_SUPER_ACK" || !isIpv4Address(parts[1]) ||
        !isIpv4Address(parts[2])) {
        return std::nullopt;
    }
    return RegisterAck{std::string(parts[1]), std::string(parts[2])};
}

std::string macText(std::uint64_t bits) {
    // Six pairs and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(
        text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X",
        static_cast<unsigned>((bits >> 40) & 0xFF), static_cast<unsigned>((bits >> 32) & 0xFF),
        static_cast<unsigned>((bits >> 24) & 0xFF), static_cast<unsigned>((bits >> 16) & 0xFF),
        static_cast<unsigned>((bits >> 8) & 0xFF), static_cast<unsigned>(bits & 0xFF));
    return text;
}

std::vector<std::string> optionsFileArguments(std::string_view text) {
    std::vector<std::string> arguments;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Dropping the '\r' lets files with CRLF line ends work and makes their blank lines empty
        // for the test below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Splits at whichever comes first, so "-c a=b" gives "-c" and "a=b", and later blanks stay
        // in the value.
        const std::size_t split = line.find_first_of(" =");
        arguments.emplace_back(line.substr(0, split));
        if (split != std::string_view::npos) {
            arguments.emplace_back(line.substr(split + 1));
        }
    }
    return arguments;
}

}  // namespace vextral::fake_edge
