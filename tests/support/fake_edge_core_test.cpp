/*
 * Pins down the exact texts and parse results of the fake edge's core. Many tests are tables of
 * inputs and expected results walked by one loop, which often prints the input on failure so that
 * the row can be found. Help texts are compared with recorded fixtures, and datagrams are
 * formatted and parsed back to show that both directions agree. Malformed input has to give an
 * empty optional, or an entry in unknown for the command line. The tests share no state.
 */
#include "fake_edge_core.h"

#include "text/fixture_files.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vextral::fake_edge {
namespace {

using vextral::testing::readFixture;
using vextral::testing::toCrLf;

// Takes the date as people write it and converts it to tm's offsets: 2026 and 12 become tm_year
// 126 and tm_mon 11. The weekday and the other fields stay zero, which does no harm because
// traceTime does not read them.
std::tm makeTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(FakeEdgeCoreTest, TraceLinesCarryTheEdgesDateFormat) {
    struct Case {
        std::tm time;
        std::string text;
    };
    // January and December are the two ends of the month table, and the single-digit days, hours,
    // minutes and seconds show the padding with zeros.
    const Case cases[] = {
        {makeTime(2026, 12, 16, 10, 12, 36), "16/Dec/2026 10:12:36"},
        {makeTime(2024, 3, 5, 9, 15, 30), "05/Mar/2024 09:15:30"},
        {makeTime(2000, 1, 1, 0, 0, 0), "01/Jan/2000 00:00:00"},
        {makeTime(2031, 2, 28, 23, 59, 59), "28/Feb/2031 23:59:59"},
        {makeTime(2025, 5, 9, 7, 8, 9), "09/May/2025 07:08:09"},
        {makeTime(2025, 9, 30, 12, 0, 1), "30/Sep/2025 12:00:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(traceTime(c.time), c.text);
    }
    // A line of the recorded edge output, rebuilt.
    EXPECT_EQ(traceLine(makeTime(2026, 12, 16, 10, 12, 36), "edge_utils.c:2730",
                        "[OK] edge <<< ================ >>> supernode"),
              "16/Dec/2026 10:12:36 [edge_utils.c:2730] [OK] edge <<< ================ >>> "
              "supernode");
}

TEST(FakeEdgeCoreTest, HelpTextsAreTheEdgesOwnWordForWord) {
    const std::string recordedHelp = readFixture("n2n-3.0/win-edge-help.txt");
    const std::string recordedQuick = readFixture("n2n-3.0/win-edge-h.txt");
    // Stops here on an empty recording, so that the failure points at the fixture and not at a
    // difference in the help text.
    ASSERT_FALSE(recordedHelp.empty());
    ASSERT_FALSE(recordedQuick.empty());
    // The recording was made where no TAP adapter exists.
    EXPECT_EQ(toCrLf(detailedHelp({})), recordedHelp);
    // The recording is compared with CRLF line ends, so the text goes through toCrLf first.
    EXPECT_EQ(toCrLf(quickReference()), recordedQuick);
}

TEST(FakeEdgeCoreTest, HelpListsEachAdapterOnALineOfItsOwnInsideTheAdapterSection) {
    // The second name is in lower case to show that names are printed as given, without a change
    // of letter case.
    const std::vector<TapAdapter> adapters = {
        {"{4D36E972-E325-11CE-BFC1-08002BE10318}", "TAP-Windows Adapter V9"},
        {"{0a1b2c3d-4e5f-6789-abcd-ef0123456789}", "TAP-Windows0"},
    };
    const std::string help = detailedHelp(adapters);
    // Reaches from the section's heading to the end of the help, so it also fixes the text that
    // follows the adapters.
    const std::string section =
        " AVAILABLE TAP ADAPTERS\n"
        " ----------------------\n"
        "\n"
        " {4D36E972-E325-11CE-BFC1-08002BE10318} - TAP-Windows Adapter V9\n"
        " {0a1b2c3d-4e5f-6789-abcd-ef0123456789} - TAP-Windows0\n"
        "\n"
        "\n"
        "  -h    shows a quick reference including all available options\n"
        " --help gives this detailed parameter description\n"
        "   man  files for n2n, edge, and superndode contain in-depth information\n"
        "\n";
    // Without this stop, a shorter help text would make the unsigned subtraction below wrap, and
    // substr would throw instead of the test failing cleanly.
    ASSERT_GE(help.size(), section.size());
    EXPECT_EQ(help.substr(help.size() - section.size()), section);
    // Help without adapters starts with the same text, so equal beginnings show that listing
    // adapters changes nothing ahead of the section.
    EXPECT_EQ(help.substr(0, help.size() - section.size()),
              detailedHelp({}).substr(0, help.size() - section.size()));
}

TEST(FakeEdgeCoreTest, TapAdaptersAreKnownByTheirDescriptionInAnyLetterCase) {
    // "My TAP-WINDOWS" matches at offset 3, the last start that still fits its 14 characters,
    // which checks the upper bound of the search. "TAP-Win32" agrees for seven characters and then
    // differs, and "TAP Windows" lacks the hyphen.
    const std::pair<std::string, bool> cases[] = {
        {"TAP-Windows Adapter V9", true},
        {"TAP-Windows0", true},
        {"tap-windows adapter", true},
        {"My TAP-WINDOWS", true},
        {"TAP Windows", false},
        {"TAP-Win32 Adapter V9", false},
        {"Intel(R) Ethernet Connection", false},
        {"", false},
    };
    for (const auto& [description, tap] : cases) {
        EXPECT_EQ(isTapAdapter(description), tap) << description;
    }
}

TEST(FakeEdgeCoreTest, TestsLayOutAdaptersAsGuidAndDescription) {
    // The literals join into four entries. The second is only a blank and has to vanish, the third
    // begins with a blank that must not end up in its name, and the last has no description.
    const std::vector<TapAdapter> adapters = parseAdapterList(
        "{4D36E972-E325-11CE-BFC1-08002BE10318} TAP-Windows Adapter V9; ;"
        " {0A1B2C3D-4E5F-6789-ABCD-EF0123456789} "
        "TAP-Windows0;{11111111-2222-3333-4444-555555555555}");
    // An assertion rather than an expectation, because the lines below index the vector.
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].name, "{4D36E972-E325-11CE-BFC1-08002BE10318}");
    EXPECT_EQ(adapters[0].description, "TAP-Windows Adapter V9");
    EXPECT_EQ(adapters[1].name, "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}");
    EXPECT_EQ(adapters[1].description, "TAP-Windows0");
    EXPECT_EQ(adapters[2].name, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(adapters[2].description, "");
    EXPECT_TRUE(parseAdapterList("").empty());
}

TEST(FakeEdgeCoreTest, TakesEveryEdgeOptionAndKeepsWhatTheRunNeeds) {
    struct Case {
        std::vector<std::string> arguments;
        // Expected values as they stand after the whole command line; an empty string means the
        // option was not given.
        std::string community, supernode, address, device;
        bool detailedHelp, quickHelp;
        // In the order of the command line. In the row with "-Q", the final "-l" is listed because
        // no argument follows it, while "edge.conf" is absent as a plain word.
        std::vector<std::string> unknown;
    };
    // The long row expects unknown to be empty, so a letter missing from the parser's option
    // strings fails there. It mixes attached values ("-dtap0"), separate ones ("-M", "1290") and
    // clusters ("-rE", "-vv"), and ends with "-A" and "-z", which are valid without a value. In
    // the row with "--help=yes", the unwanted value must also keep detailedHelp false.
    const Case cases[] = {
        // The launcher's connection command line, with and without a fixed address.
        {{"-x", "1", "-l", "127.0.0.1:7654", "-c", "testgroup", "-a", "10.66.0.5", "-S1"},
         "testgroup",
         "127.0.0.1:7654",
         "10.66.0.5",
         "",
         false,
         false,
         {}},
        {{"-x", "1", "-l", "sn.example:7654", "-c", "g", "-S1", "-r", "-v"},
         "g",
         "sn.example:7654",
         "",
         "",
         false,
         false,
         {}},
        // Every other option of n2n 3.0, in both spellings where getopt allows two.
        {{"-c",
          "g",
          "-l",
          "127.0.0.1:1",
          "-k",
          "key",
          "-A3",
          "-H",
          "-z1",
          "-D",
          "-e",
          "auto",
          "-i",
          "20",
          "-L",
          "1",
          "-p",
          "127.0.0.1:50000",
          "-m",
          "10:20:30:40:50:60",
          "-dtap0",
          "-M",
          "1290",
          "-rE",
          "-I",
          "desc",
          "-J",
          "pw",
          "-P",
          "key",
          "-R",
          "rule",
          "-t",
          "5645",
          "--management-password",
          "pw",
          "-vv",
          "-n",
          "0.0.0.0/0:10.0.0.1",
          "--select-rtt",
          "-T",
          "16",
          "-s",
          "255.255.255.0",
          "-u",
          "0",
          "-g",
          "0",
          "-f",
          "-x1",
          "-S2",
          "-A",
          "-z"},
         "g",
         "127.0.0.1:1",
         "",
         "tap0",
         false,
         false,
         {}},
        {{"--community=g", "--supernode-list", "127.0.0.1:2", "--tap-device", "t"},
         "g",
         "127.0.0.1:2",
         "",
         "t",
         false,
         false,
         {}},
        {{"--help"}, "", "", "", "", true, false, {}},
        {{"-h"}, "", "", "", "", false, true, {}},
        // What n2n 3.0 does not know, or an option whose value is missing; a word that is no
        // option is passed over.
        {{"-c", "g", "-Q", "--nope", "edge.conf", "-l"},
         "g",
         "",
         "",
         "",
         false,
         false,
         {"-Q", "--nope", "-l"}},
        {{"--help=yes", "-"}, "", "", "", "", false, false, {"--help=yes"}},
        {{"-r", "stray", "-c", "g"}, "g", "", "", "", false, false, {}},
    };
    for (const Case& c : cases) {
        const EdgeOptions options = parseEdgeOptions(c.arguments);
        // Names the row by its arguments, since the loop gives no index on failure.
        const std::string where = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.community, c.community) << where;
        EXPECT_EQ(options.supernode, c.supernode) << where;
        EXPECT_EQ(options.address, c.address) << where;
        EXPECT_EQ(options.device, c.device) << where;
        EXPECT_EQ(options.detailedHelp, c.detailedHelp) << where;
        EXPECT_EQ(options.quickHelp, c.quickHelp) << where;
        EXPECT_EQ(options.unknown, c.unknown) << where;
    }
    // One from "-v", two from the cluster "-vv" and one from the long form, which maps to the same
    // letter.
    EXPECT_EQ(parseEdgeOptions({"-v", "-vv", "--verbose"}).verbosity, 4);
    // A file of options, as n2n reads one: a line an option, its value after a blank or "=".
    EXPECT_EQ(optionsFileArguments("--management-password=s3cret\n# a comment\r\n\n-c g\n-r\n"),
              (std::vector<std::string>{"--management-password", "s3cret", "-c", "g", "-r"}));
    // A second supernode is counted; the first is the one asked.
    const EdgeOptions two = parseEdgeOptions({"-l", "127.0.0.1:1", "-c", "g", "-l", "h:2"});
    EXPECT_EQ(two.supernode, "127.0.0.1:1");
    EXPECT_EQ(two.supernodeCount, 2);
}

TEST(FakeEdgeCoreTest, TapAddressesTakeAModeAndACidrSuffix) {
    struct Case {
        std::string text;
        // Left empty in rows that must not parse. ip decides which outcome is expected, so a row
        // sets all three or none.
        std::optional<std::string> mode, ip, mask;
    };
    // /0 and /32 are the limits of the mask's shift, and /23 gives a mask that does not end on an
    // octet. The rejected rows cover a missing octet, an octet above 255, a suffix that is too
    // large or empty, an unknown mode and an empty text.
    const Case cases[] = {
        {"10.66.0.5", "", "10.66.0.5", "255.255.255.0"},
        {"static:10.66.0.5/16", "static", "10.66.0.5", "255.255.0.0"},
        {"dhcp:0.0.0.0", "dhcp", "0.0.0.0", "255.255.255.0"},
        {"192.168.7.1/32", "", "192.168.7.1", "255.255.255.255"},
        {"10.1.2.3/0", "", "10.1.2.3", "0.0.0.0"},
        {"10.1.2.3/23", "", "10.1.2.3", "255.255.254.0"},
        {"10.66.0", {}, {}, {}},
        {"10.66.0.256", {}, {}, {}},
        {"10.66.0.5/33", {}, {}, {}},
        {"10.66.0.5/", {}, {}, {}},
        {"auto:10.66.0.5", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<TapAddress> address = parseTapAddress(c.text);
        // Has to stop the test on a mismatch: a row without expected values would otherwise have
        // its empty optionals dereferenced below.
        ASSERT_EQ(address.has_value(), c.ip.has_value()) << c.text;
        if (address) {
            EXPECT_EQ(address->mode, *c.mode) << c.text;
            EXPECT_EQ(address->ip, *c.ip) << c.text;
            EXPECT_EQ(address->mask, *c.mask) << c.text;
        }
    }
}

TEST(FakeEdgeCoreTest, SupernodesAreHostAndPort) {
    const std::optional<HostPort> loopback = parseHostPort("127.0.0.1:7654");
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->host, "127.0.0.1");
    EXPECT_EQ(loopback->port, 7654);
    // 65535 is the highest port accepted; the list below holds its neighbour 65536.
    const std::optional<HostPort> named = parseHostPort("sn.example.org:65535");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->host, "sn.example.org");
    // One text for each rule: no colon, no digits, no host, port zero, a port out of range and a
    // stray character after the digits.
    for (const char* bad :
         {"127.0.0.1", "127.0.0.1:", ":7654", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:76x"}) {
        EXPECT_FALSE(parseHostPort(bad)) << bad;
    }
}

TEST(FakeEdgeCoreTest, EdgeAndSupernodeUnderstandEachOthersDatagrams) {
    const std::optional<RegisterRequest> fixed =
        parseRegisterRequest(formatRegisterRequest({"testgroup", "10.66.0.5"}));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->community, "testgroup");
    EXPECT_EQ(fixed->address, "10.66.0.5");
    // The empty address travels as "-" and has to come back empty, not as a dash.
    const std::optional<RegisterRequest> asking =
        parseRegisterRequest(formatRegisterRequest({"testgroup", ""}));
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->address, "");

    const std::optional<RegisterAck> ack =
        parseRegisterAck(formatRegisterAck({"10.135.89.187", "255.255.255.0"}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->address, "10.135.89.187");
    EXPECT_EQ(ack->mask, "255.255.255.0");

    // Nothing at all, too few words, an address of three parts, and a wrong first word in an
    // otherwise valid request.
    for (const char* bad : {"", "REGISTER_SUPER g", "REGISTER_SUPER g 10.0.0", "HELLO g -"}) {
        EXPECT_FALSE(parseRegisterRequest(bad)) << bad;
    }
    // A dash is valid in a request but not in an acknowledgement. The last text has the right
    // number of words and fails because it is a request.
    for (const char* bad : {"", "REGISTER_SUPER_ACK 10.0.0.1", "REGISTER_SUPER_ACK - 255.0.0.0",
                            "REGISTER_SUPER g -"}) {
        EXPECT_FALSE(parseRegisterAck(bad)) << bad;
    }
}

TEST(FakeEdgeCoreTest, MacAddressesAreSixUpperCaseHexPairs) {
    EXPECT_EQ(macText(0xB63DA122FDD7ull), "B6:3D:A1:22:FD:D7");
    // The leading zero of the first pair has to be kept, as do the pairs that are zero.
    EXPECT_EQ(macText(0x0200000000FFull), "02:00:00:00:00:FF");
    // The top 16 bits are set to show that they are ignored.
    EXPECT_EQ(macText(0xFFFF000000000001ull), "00:00:00:00:00:01");
}

}  // namespace
}  // namespace vextral::fake_edge
