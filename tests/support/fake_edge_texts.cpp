// The n2n 3.0 edge's own help texts, word for word as the Windows edge prints them (line ends
// written as LF here; the edge's C runtime writes CR LF).
#include "fake_edge_texts.h"

namespace vextral::fake_edge {

// The detailed help (--help) up to the adapter list, which the edge fills in at run time.
const char* const kDetailedHelpHead = R"help(
Welcome to n2n v.3.0.0 for Debian 12.11
Built on Dec 16 2026 09:58:08
Copyright 2007-2021 - ntop.org and contributors

 general usage:  edge <config file> (see edge.conf)

            or   edge  -c <community name> -l <supernode host:port>
                      [further optional command line parameters]

 OPTIONS FOR THE UNDERLYING NETWORK CONNECTION
 ---------------------------------------------

 -c <community>    | n2n community name the edge belongs to
 -l <host:port>    | supernode ip address or name, and port
 -p [<ip>:]<port>  | fixed local UDP port and optionally bind to the
                   | sepcified local IP address only (any by default)
 -D                | enable PMTU discovery, it can reduce fragmentation but
                   | causes connections to stall if not properly supported
 -e <local ip>     | advertises the provided local IP address as preferred,
                   | useful if multicast peer detection is not available,
                   | '-e auto' tries IP address auto-detection
 -S1 ... -S2       | do not connect p2p, always use the supernode,
                   | -S1 = via UDP
 -i <reg_interval> | registration interval, for NAT hole punching (default
                   | 20 seconds)
 -L <reg_ttl>      | TTL for registration packet for NAT hole punching through
                   | supernode (default 0 for not set)
 -k <key>          | encryption key (ASCII) - also N2N_KEY=<key>
 -A1               | disable payload encryption, do not use with key, defaults
                   | to AES then
 -A2 ... -A5       | choose a cipher for payload encryption, requires a key,
                   | -A2 = Twofish, -A3 = AES (default if key provided),
                   | -A4 = ChaCha20, -A5 = Speck-CTR
 -H                | use header encryption, supernode needs fixed community
 -z1 ... -z2       | compress outgoing data packets, -z1 = lzo1x,
                   | disabled by default
--select-rtt       | supernode selection based on round trip time (default:
                   | by load)

 TAP DEVICE AND OVERLAY NETWORK CONFIGURATION
 --------------------------------------------

 -a [mode]<ip>[/n] | interface address and optional CIDR subnet, default '/24',
                   | mode = [static|dhcp]:, for DHCP use '-r -a dhcp:0.0.0.0',
                   | edge draws IP address from supernode if no '-a ...' given
 -m <mac>          | fixed MAC address for the TAP interface, e.g.
                   | '-m 10:20:30:40:50:60', random otherwise
 -d <device>       | TAP device name
 -M <mtu>          | specify n2n MTU of TAP interface, default 1290
 -r                | enable packet forwarding through n2n community
 -E                | accept multicast MAC addresses, drop by default
 -I <description>  | annotate the edge's description used for easier
                   | identification in management port output or username
 -J <password>     | password for user-password edge authentication
 -P <public key>   | federation public key for user-password authentication
 -R <rule>         | drop or accept packets by rules, can be set multiple times
                   | rule format:    'src_ip/n:[s_port,e_port],...
                   |    |on same|  ...dst_ip/n:[s_port,e_port],...
                   |    | line  |  ...TCP+/-,UDP+/-,ICMP+/-'
 -x <metric>       | set TAP interface metric, defaults to 0 (auto),
                   | e.g. set to 1 for better multiplayer game detection

 LOCAL OPTIONS
 -------------

 -t <port>         | management UDP port, for multiple edges on a machine,
                   | defaults to 5644
 --management_...  | management port password, defaults to 'n2n'
 ...password <pw>  | 
 -v                | make more verbose, repeat as required
 -n <cidr:gateway> | route an IPv4 network via the gateway, use 0.0.0.0/0 for
                   | the default gateway, can be set multiple times

 ENVIRONMENT VARIABLES
 ---------------------

 N2N_KEY           | encryption key (ASCII), not with '-k ...'
 N2N_COMMUNITY     | community name (ASCII), overwritten by '-c ...'
 N2N_PASSWORD      | password (ASCII) for user-password authentication,
                   | overwritten by '-J ...'

 AVAILABLE TAP ADAPTERS
 ----------------------

)help";

// What follows the adapter list: an empty line after the list, then the closing lines.
const char* const kDetailedHelpTail = R"help(

  -h    shows a quick reference including all available options
 --help gives this detailed parameter description
   man  files for n2n, edge, and superndode contain in-depth information

)help";

// The quick reference (-h).
const char* const kQuickReference = R"help(
Welcome to n2n v.3.0.0 for Debian 12.11
Built on Dec 16 2026 09:58:08
Copyright 2007-2021 - ntop.org and contributors

 general usage:  edge <config file> (see edge.conf)

            or   edge  -c <community name> -l <supernode host:port>
                      [-p [<local bind ip address>:]<local port>] 
                      [-D] 
 options for under-   [-i <registration interval>] [-L <registration ttl>] 
 lying connection     [-k <key>] [-A<cipher>] [-H] [-z<compression>] 
                      [-e <preferred local IP address>] [-S<level of solitude>]
                      [--select-rtt]

 tap device and       [-a [static:|dhcp:]<tap IP address>[/<cidr suffix>]] 
 overlay network      [-m <tap MAC address>] [-d <tap device name>] 
 configuration        [-M <tap MTU>] [-r] [-E] [-I <edge description>] 
                      [-J <password>] [-P <public key>] [-R <rule string>] 
                      [-x <metric>] 

 local options        [-t <management port>] [--management-password <pw>] 
                      [-v] [-n <cidr:gateway>] 

 environment          N2N_KEY         instead of [-k <key>]
 variables            N2N_COMMUNITY   instead of -c <community>
                      N2N_PASSWORD    instead of [-J <password>]
                      
 meaning of the       [-D]  enable PMTU discovery
 flag options         [-H]  enable header encryption
                      [-r]  enable packet forwarding through n2n community
                      [-E]  accept multicast MAC addresses
            [--select-rtt]  select supernode by round trip time
                      [-v]  make more verbose, repeat as required
                      
  -h    shows this quick reference including all available options
 --help gives a detailed parameter description
   man  files for n2n, edge, and superndode contain in-depth information

)help";

}  // namespace vextral::fake_edge
