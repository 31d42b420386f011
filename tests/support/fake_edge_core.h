#pragma once

// The portable part of the fake n2n 3.0 edge and its loopback supernode: the edge's trace line
// format, its help texts, its command line and the small datagram exchange of the two fakes.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral::fake_edge {

// "16/Dec/2026 10:12:36": day, English month, year and time, as the edge stamps its lines.
std::string traceTime(const std::tm& time);
// "<traceTime> [<source>] <message>", without the line end.
std::string traceLine(const std::tm& time, std::string_view source, std::string_view message);

struct TapAdapter {
    std::string name;         // the adapter name, a GUID in braces
    std::string description;  // "TAP-Windows Adapter V9", ...
};

// Whether an adapter description names a TAP-Windows adapter (in any letter case).
bool isTapAdapter(std::string_view description);

// Adapters that a test lays out for the fake edge, in addition to the machine's own:
// "{GUID} description;{GUID} description". Entries without a name are left out.
std::vector<TapAdapter> parseAdapterList(std::string_view text);

// The detailed help (--help) listing the given adapters, one " {GUID} - description" line each;
// lines end in LF.
std::string detailedHelp(const std::vector<TapAdapter>& usable);
std::string quickReference();

// The options of one edge run. Every n2n 3.0 option is taken; the fake acts on a few of them.
struct EdgeOptions {
    bool detailedHelp = false;               // --help
    bool quickHelp = false;                  // -h
    std::string community;                   // -c
    std::string supernode;                   // -l host:port: the first one
    int supernodeCount = 0;                  // each -l
    std::string address;                     // -a [static:|dhcp:]ip[/n]
    std::string device;                      // -d adapter
    std::string key;                         // -k (else N2N_KEY, read by the caller)
    int verbosity = 0;                       // each -v
    std::string managementPort;              // -t (empty: 5644)
    std::string managementPassword = "n2n";  // --management-password
    std::vector<std::string> unknown;  // options n2n 3.0 does not have, or lacking their value
};
EdgeOptions parseEdgeOptions(const std::vector<std::string>& arguments);

// The arguments a file of options stands for, as n2n 3.0 reads one named as its first argument:
// one option a line, its value after the first blank or "=", lines that begin with "#" passed
// over.
std::vector<std::string> optionsFileArguments(std::string_view text);

// -a's value: mode ("static", "dhcp" or empty), address and the mask of its CIDR suffix (/24
// when none is given). Empty when the text is not of that form.
struct TapAddress {
    std::string mode;
    std::string ip;
    std::string mask;
};
std::optional<TapAddress> parseTapAddress(std::string_view text);
bool isIpv4Address(std::string_view text);

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};
std::optional<HostPort> parseHostPort(std::string_view text);

// The fakes' exchange, one datagram each way:
//   edge -> supernode  "REGISTER_SUPER <community> <address or ->"
//   supernode -> edge  "REGISTER_SUPER_ACK <address> <mask>"
// The supernode echoes an address the edge asks for and hands out its own otherwise.
struct RegisterRequest {
    std::string community;
    std::string address;  // empty: the edge asks for one
};
std::string formatRegisterRequest(const RegisterRequest& request);
std::optional<RegisterRequest> parseRegisterRequest(std::string_view datagram);

struct RegisterAck {
    std::string address;
    std::string mask;
};
std::string formatRegisterAck(const RegisterAck& ack);
std::optional<RegisterAck> parseRegisterAck(std::string_view datagram);

// A MAC address in the edge's form, "B6:3D:A1:22:FD:D7", from the low 48 bits.
std::string macText(std::uint64_t bits);

}  // namespace vextral::fake_edge
