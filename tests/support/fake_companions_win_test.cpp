// The fake edge, its loopback supernode and the fake TAP installer under Wine, started the way
// the launcher starts the real programs.
#include "child_process_win.h"
#include "datagram_win.h"
#include "fake_edge_core.h"
#include "loopback_udp_win.h"
#include "text/fixture_files.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vextral::fake_edge {
namespace {

using namespace std::chrono_literals;
using vextral::testing::ChildProcess;
using vextral::testing::ownDirectory;
using vextral::testing::readShared;
using vextral::testing::ScopedEnvironment;
using vextral::testing::ScratchFolder;
using vextral::testing::waitUntil;

using vextral::testing::toCrLf;

// Cuts the text at each CRLF and leaves the line ends out. A CRLF at the very end adds no empty
// line: "a\r\nb\r\n" gives "a" and "b", while "a\r\n\r\nb" gives "a", an empty line and "b". A
// lone "\n" does not split and stays inside its line.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unfinished last line
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Counts matches that do not overlap, since each search starts behind the last match: "aa" is
// found once in "aaa". The part must not be empty, or the search would never move forward.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Whether this machine shows a TAP-Windows adapter (Wine on a plain machine does not).
bool machineHasTapAdapter() {
    ULONG size = 0;
    // Called without a buffer, this only reports how many bytes the list needs.
    GetAdaptersInfo(nullptr, &size);
    // The extra byte keeps the buffer from being empty when the reported size is 0.
    std::vector<unsigned char> buffer(size + 1);
    auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // A size of 0 ends the check before the second call. A list that can't be read counts as no
    // adapter, so the tests that need a machine without one still run.
    if (size == 0 || GetAdaptersInfo(info, &size) != ERROR_SUCCESS) {
        return false;
    }
    for (; info != nullptr; info = info->Next) {
        // The description decides here, not the adapter's name.
        if (isTapAdapter(info->Description)) {
            return true;
        }
    }
    return false;
}

// A UDP port on 127.0.0.1 that takes datagrams and never answers: a supernode that is down.
class SilentSupernode {
  public:
    // In the form that -l takes; the edge's messages show the same text in square brackets.
    std::string address() const { return "127.0.0.1:" + std::to_string(socket_.port()); }
    // The datagrams that arrived so far.
    std::vector<std::string> received() {
        std::vector<std::string> datagrams;
        // A wait of 0 takes only what is already queued, so this returns at once. Each datagram is
        // handed out once, and a second call gives only those that came later. A failed read or an
        // empty datagram ends the loop as well.
        while (auto datagram = testing::receiveDatagram(socket_.get(), 0)) {
            datagrams.push_back(std::move(datagram->bytes));
        }
        return datagrams;
    }

  private:
    // Tests declare the supernode before the edges that talk to it, so those children are ended
    // before this socket goes.
    testing::LoopbackUdpSocket socket_;
};

// Widens char by char, which is right for ASCII only; the tests pass ports, addresses and adapter
// names made of ASCII.
std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Gives each test a fresh folder and points the edge's record into it. The order of the members
// matters: the paths are built from the scratch folder, and the environment setting, declared
// last, is undone before the folder is removed.
class FakeCompanionsTest : public ::testing::Test {
  protected:
    ScratchFolder scratch{L"fake_companions"};
    // The test doubles are expected beside the test program itself.
    const std::filesystem::path edge = ownDirectory() / L"fake_edge.exe";
    const std::filesystem::path output = scratch / L"output.txt";
    const std::filesystem::path record = scratch / L"record.txt";
    // Children get the environment as it is when they start, so settings like this one have to be
    // in place before a ChildProcess is made.
    ScopedEnvironment recordSetting{L"VEXTRAL_FAKE_EDGE_RECORD", record.wstring()};
};

TEST_F(FakeCompanionsTest, HelpIsTheEdgesDetailedHelpAndListsNoAdapterWhereNoneExists) {
    // The expected text is the help with an empty adapter list, which a real adapter would change.
    if (machineHasTapAdapter()) {
        GTEST_SKIP() << "this machine has a TAP-Windows adapter; the case needs a machine without";
    }
    ChildProcess help(edge, L"--help", CREATE_NO_WINDOW, output);
    ASSERT_TRUE(help.started());
    ASSERT_TRUE(help.endsWithin(30s));
    EXPECT_EQ(help.exitCode(), 0u);
    const std::string text = readShared(output);
    EXPECT_EQ(text, toCrLf(detailedHelp({})));
    // The comparison above takes its expected text from the same core code, so these checks pin
    // parts of it as literals: the heading with nothing listed under it, and the ending.
    EXPECT_NE(text.find("\r\n AVAILABLE TAP ADAPTERS\r\n ----------------------\r\n\r\n\r\n\r\n"),
              std::string::npos);
    // Adapter names start with a brace, so none in the text means no adapter is listed.
    EXPECT_EQ(text.find('{'), std::string::npos);
    // The ending is 28 characters and two CRLF pairs, 32 bytes together.
    EXPECT_EQ(text.substr(text.size() - 32), "contain in-depth information\r\n\r\n");
    EXPECT_NE(readShared(record).find("command line: \"" + edge.string() + "\" --help\r\n"),
              std::string::npos);

    // ChildProcess appends to its output file, so the second run needs a file of its own to be
    // compared whole.
    const std::filesystem::path quickOutput = scratch / L"quick.txt";
    ChildProcess quick(edge, L"-h", CREATE_NO_WINDOW, quickOutput);
    ASSERT_TRUE(quick.started());
    ASSERT_TRUE(quick.endsWithin(30s));
    EXPECT_EQ(quick.exitCode(), 0u);
    EXPECT_EQ(readShared(quickOutput), toCrLf(quickReference()));
}

// Follows two adapters through their use: both are free, then one edge takes the first, another
// takes the second, a third finds none, and the first comes back when its edge ends. The help is
// read after each change.
TEST_F(FakeCompanionsTest, HelpListsTheTapAdaptersNoOtherEdgeHolds) {
    if (machineHasTapAdapter()) {
        GTEST_SKIP() << "this machine has a TAP-Windows adapter; the case lays out its own";
    }
    // Names of this run's own, so that no other test's edge holds them.
    char prefix[16];
    // The process ID as eight hex digits: 420 gives "000001A4", and the first name becomes
    // "{000001A4-0000-4000-8000-00000000000A}".
    std::snprintf(prefix, sizeof(prefix), "%08lX", GetCurrentProcessId());
    const TapAdapter first{"{" + std::string(prefix) + "-0000-4000-8000-00000000000A}",
                           "TAP-Windows Adapter V9"};
    const TapAdapter second{"{" + std::string(prefix) + "-0000-4000-8000-00000000000B}",
                            "TAP-Windows Adapter V9 #2"};
    const std::string other = "{" + std::string(prefix) + "-0000-4000-8000-00000000000C}";
    // Entries are separated by semicolons, each a name, a space and a description. The Ethernet
    // entry in the middle must never show up in the help, which proves that the list is filtered.
    ScopedEnvironment adapters(
        L"VEXTRAL_FAKE_EDGE_ADAPTERS",
        widen(first.name + " " + first.description + ";" + other +
              " Intel(R) Ethernet Connection;" + second.name + " " + second.description));
    int runs = 0;
    // Each run writes to a new numbered file, because output is appended. A run that fails gives a
    // text that matches no help, so the comparison fails visibly instead of reading a partial
    // file.
    const auto help = [&] {
        const std::filesystem::path helpOutput = scratch / (L"help" + std::to_wstring(++runs));
        ChildProcess process(edge, L"--help", CREATE_NO_WINDOW, helpOutput);
        return process.started() && process.endsWithin(30s) && process.exitCode() == 0
                   ? readShared(helpOutput)
                   : std::string("(no help)");
    };
    SilentSupernode silent;
    // A ChildProcess can be neither copied nor moved, so it is held by pointer; this also lets the
    // test end one edge early.
    const auto connect = [&](const std::wstring& name) {
        return std::make_unique<ChildProcess>(
            edge, L"-x 1 -l " + widen(silent.address()) + L" -c testgroup -a 10.66.0.5 -S1",
            CREATE_NO_WINDOW, scratch / name);
    };
    // All edges of this test write to the fixture's one record, so the counts add up over the
    // runs: the second edge brings "running" to 2.
    const auto recordedLines = [&](const std::string& start) {
        return countOf(readShared(record), start);
    };

    EXPECT_EQ(help(), toCrLf(detailedHelp({first, second})));

    std::unique_ptr<ChildProcess> one = connect(L"one.txt");
    // Waiting for "running" keeps the steps in order. Without it the next help could still list
    // the adapter as free, or two edges could compete for the same one.
    ASSERT_TRUE(waitUntil([&] { return recordedLines("running\r\n") == 1; }, 30s));
    EXPECT_EQ(recordedLines("adapter: " + first.name + "\r\n"), 1u);
    EXPECT_EQ(help(), toCrLf(detailedHelp({second})));

    const std::unique_ptr<ChildProcess> two = connect(L"two.txt");
    ASSERT_TRUE(waitUntil([&] { return recordedLines("running\r\n") == 2; }, 30s));
    EXPECT_EQ(recordedLines("adapter: " + second.name + "\r\n"), 1u);
    EXPECT_EQ(help(), toCrLf(detailedHelp({})));

    // Every adapter taken: the edge ends as it does without one.
    const std::unique_ptr<ChildProcess> three = connect(L"three.txt");
    ASSERT_TRUE(three->endsWithin(30s));
    EXPECT_EQ(three->exitCode(), 1u);
    const std::string refused = readShared(scratch / L"three.txt");
    const std::string noTap = "No Windows tap devices found, did you run tapinstall.exe?\r\n";
    // With an output shorter than the message, the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(refused.size(), noTap.size());
    EXPECT_EQ(refused.substr(refused.size() - noTap.size()), noTap);

    // An edge that ends gives its adapter back.
    one.reset();
    // The reset terminated the first edge and waited for its end, so its adapter is free again
    // even without an orderly shutdown. The second is still held.
    EXPECT_EQ(help(), toCrLf(detailedHelp({first})));
}

// The edge's trace lines: "16/Dec/2026 10:12:36 [src/edge.c:1085] message".
const std::regex kTraceLine(R"(\d{2}/(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/\d{4} )"
                            R"(\d{2}:\d{2}:\d{2} \[[^\]]+:\d+\] .+)");

// Runs the edge against a fake supernode for a plain address, an address with a prefix length, and
// one that the supernode assigns. Output, requests and record are then checked against each other.
TEST_F(FakeCompanionsTest, ConnectionRunRegistersWithTheLoopbackSupernode) {
    struct Case {
        std::wstring address;    // -a, or empty for an address from the supernode
        std::string tapAddress;  // in the "created local tap device" line
        std::string mask;
    };
    const Case cases[] = {
        {L"10.66.0.5", "10.66.0.5", "255.255.255.0"},
        {L"static:10.66.7.9/16", "10.66.7.9", "255.255.0.0"},
        {L"", "10.147.20.9", "255.255.255.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapAddress);
        // A folder for each case, since a port file left by the case before would end the wait for
        // the port at once.
        const ScratchFolder run(L"edge_run");
        const std::filesystem::path portFile = run / L"port.txt";
        const std::filesystem::path requests = run / L"requests.txt";
        const std::filesystem::path runOutput = run / L"output.txt";
        const std::filesystem::path runRecord = run / L"record.txt";
        // Replaces the fixture's record path for this case; the fixture's path is put back when
        // the case ends.
        ScopedEnvironment recordHere(L"VEXTRAL_FAKE_EDGE_RECORD", runRecord.wstring());
        ChildProcess supernode(ownDirectory() / L"fake_supernode.exe",
                               L"--port-file \"" + portFile.wstring() + L"\" --record \"" +
                                   requests.wstring() + L"\" --assign 10.147.20.9 --lifetime 120",
                               CREATE_NO_WINDOW);
        ASSERT_TRUE(supernode.started());
        // Waits for the line end, not just for the file, so that a half-written port number is
        // never used.
        ASSERT_TRUE(
            waitUntil([&] { return readShared(portFile).find('\n') != std::string::npos; }, 30s));
        const std::string port = readShared(portFile).substr(0, readShared(portFile).find('\n'));
        const std::wstring arguments = L"-x 1 -l 127.0.0.1:" + widen(port) + L" -c testgroup" +
                                       (c.address.empty() ? L"" : L" -a " + c.address) + L" -S1";
        ChildProcess connection(edge, arguments, CREATE_NO_WINDOW, runOutput);
        ASSERT_TRUE(connection.started());
        const std::string registered = "[OK] edge <<< ================ >>> supernode\r\n";
        ASSERT_TRUE(waitUntil(
            [&] { return readShared(runOutput).find(registered) != std::string::npos; }, 30s))
            << readShared(runOutput);
        EXPECT_TRUE(connection.running());

        const std::string text = readShared(runOutput);
        // Exactly once: an edge that registers must not create its device twice.
        EXPECT_EQ(countOf(text, "created local tap device IP: " + c.tapAddress +
                                    ", Mask: " + c.mask + ", MAC: "),
                  1u)
            << text;
        EXPECT_EQ(countOf(text, registered), 1u);
        EXPECT_EQ(text.find("not responding"), std::string::npos);
        for (const std::string& line : crlfLines(text)) {
            EXPECT_TRUE(std::regex_match(line, kTraceLine)) << line;
        }
        // Both texts were counted once above, so both positions are real. The device has to come
        // before the registration also when the supernode gives the address.
        EXPECT_EQ(text.find("created local tap device IP: ") < text.find(registered), true);
        EXPECT_NE(readShared(requests).find("REGISTER_SUPER testgroup " +
                                            (c.address.empty() ? std::string("-") : c.tapAddress) +
                                            "\r\n"),
                  std::string::npos);
        const std::string recorded = readShared(runRecord);
        EXPECT_NE(recorded.find("command line: \"" + edge.string() + "\" " +
                                std::string(arguments.begin(), arguments.end()) + "\r\n"),
                  std::string::npos)
            << recorded;
        EXPECT_NE(recorded.find("registered: " + c.tapAddress + "\r\n"), std::string::npos);
    }
}

TEST_F(FakeCompanionsTest, WithoutAnAnsweringSupernodeItSaysNotRespondingAndKeepsTrying) {
    // Short times, so that the repeated warnings come well within the 30 seconds allowed below.
    ScopedEnvironment timeout(L"VEXTRAL_FAKE_EDGE_TIMEOUT_MS", L"800");
    ScopedEnvironment retry(L"VEXTRAL_FAKE_EDGE_RETRY_MS", L"300");
    SilentSupernode silent;
    ChildProcess connection(
        edge, L"-x 1 -l " + widen(silent.address()) + L" -c testgroup -a 10.66.0.5 -S1",
        CREATE_NO_WINDOW, output);
    ASSERT_TRUE(connection.started());
    const std::string warning =
        "WARNING: supernode not responding, now trying [" + silent.address() + "]\r\n";
    // A second warning shows that the edge tries again and does not stop after the first.
    ASSERT_TRUE(waitUntil([&] { return countOf(readShared(output), warning) >= 2; }, 30s))
        << readShared(output);
    EXPECT_TRUE(connection.running());
    const std::string text = readShared(output);
    // The retries must not create the device again.
    EXPECT_EQ(countOf(text, "created local tap device IP: 10.66.0.5, Mask: 255.255.255.0"), 1u);
    EXPECT_EQ(text.find("[OK]"), std::string::npos);
    const std::vector<std::string> datagrams = silent.received();
    EXPECT_GE(datagrams.size(), 2u);
    // Each retry sends the same registration, with the fixed address in it.
    for (const std::string& datagram : datagrams) {
        EXPECT_EQ(datagram, "REGISTER_SUPER testgroup 10.66.0.5");
    }
    EXPECT_NE(readShared(record).find("not responding\r\n"), std::string::npos);
}

TEST_F(FakeCompanionsTest, WaitingForAnAddressItKeepsAskingAndNeverSaysNotResponding) {
    ScopedEnvironment timeout(L"VEXTRAL_FAKE_EDGE_TIMEOUT_MS", L"300");
    ScopedEnvironment retry(L"VEXTRAL_FAKE_EDGE_RETRY_MS", L"300");
    SilentSupernode silent;
    ChildProcess connection(edge, L"-x 1 -l " + widen(silent.address()) + L" -c testgroup -S1",
                            CREATE_NO_WINDOW, output);
    ASSERT_TRUE(connection.started());
    const std::string asking =
        "send REGISTER_SUPER to supernode [" + silent.address() + "] asking for IP address\r\n";
    // Four askings 300 ms apart span 900 ms, well past the timeout of 300 ms, so the missing
    // warning below is not just a matter of looking too early.
    ASSERT_TRUE(waitUntil([&] { return countOf(readShared(output), asking) >= 4; }, 30s))
        << readShared(output);
    const std::string text = readShared(output);
    EXPECT_EQ(text.find("not responding"), std::string::npos);
    // Without an assigned address there is nothing to set up a device with.
    EXPECT_EQ(text.find("created local tap device"), std::string::npos);
    for (const std::string& datagram : silent.received()) {
        EXPECT_EQ(datagram, "REGISTER_SUPER testgroup -");
    }
}

TEST_F(FakeCompanionsTest, FloodWritesAtLeastTheAskedVolumeOfTraceLines) {
    constexpr std::size_t kBytes = 300000;
    ScopedEnvironment flood(L"VEXTRAL_FAKE_EDGE_FLOOD", std::to_wstring(kBytes));
    SilentSupernode silent;
    ChildProcess connection(edge, L"-l " + widen(silent.address()) + L" -c g -a 10.66.0.5",
                            CREATE_NO_WINDOW, output);
    ASSERT_TRUE(connection.started());
    // The record is awaited, not the output: a copy of the output taken in the middle of the flood
    // could be too short or end in half a line.
    ASSERT_TRUE(
        waitUntil([&] { return readShared(record).find("flood: ") != std::string::npos; }, 60s));
    const std::string text = readShared(output);
    EXPECT_GE(text.size(), kBytes);
    for (const std::string& line : crlfLines(text)) {
        // Stops at the first bad line, so that a broken format does not report a failure for every
        // line of the flood.
        ASSERT_TRUE(std::regex_match(line, kTraceLine)) << line;
    }
}

// Covers an unknown option, a missing supernode, a malformed address and a missing adapter. In
// each case the edge must exit with 1 and never get as far as "running".
TEST_F(FakeCompanionsTest, RefusesWhatTheEdgeRefuses) {
    struct Case {
        std::wstring arguments;
        const wchar_t* strictTap;  // VEXTRAL_FAKE_EDGE_REQUIRE_TAP
        std::string lastOutput;
        std::string recorded;
    };
    // Only the end of the output is compared. In the last case the expected text starts behind the
    // time of its trace line, which differs from run to run.
    const Case cases[] = {
        {L"-c g -l 127.0.0.1:7654 -Q", L"", toCrLf(quickReference()), "unknown option: -Q\r\n"},
        {L"-c g", L"", toCrLf(quickReference()), "command line: "},
        {L"-c g -l 127.0.0.1:7654 -a 10.66.0", L"", toCrLf(quickReference()),
         "refused: -a 10.66.0\r\n"},
        {L"-c g -l 127.0.0.1:7654 -a 10.66.0.5", L"1",
         "[src/edge.c:1116] use manually set IP address\r\n"
         "No Windows tap devices found, did you run tapinstall.exe?\r\n",
         "ended: no tap adapter\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
        // Passes over this one case only; GTEST_SKIP would end the whole test and leave out the
        // remaining cases.
        if (*c.strictTap != L'\0' && machineHasTapAdapter()) {
            continue;  // the case needs a machine without a TAP adapter
        }
        const ScratchFolder run(L"edge_refusal");
        ScopedEnvironment recordHere(L"VEXTRAL_FAKE_EDGE_RECORD", (run / L"record.txt").wstring());
        ScopedEnvironment strict(L"VEXTRAL_FAKE_EDGE_REQUIRE_TAP", c.strictTap);
        ChildProcess refused(edge, c.arguments, CREATE_NO_WINDOW, run / L"output.txt");
        ASSERT_TRUE(refused.started());
        ASSERT_TRUE(refused.endsWithin(30s));
        EXPECT_EQ(refused.exitCode(), 1u);
        const std::string text = readShared(run / L"output.txt");
        ASSERT_GE(text.size(), c.lastOutput.size());
        EXPECT_EQ(text.substr(text.size() - c.lastOutput.size()), c.lastOutput);
        EXPECT_NE(readShared(run / L"record.txt").find(c.recorded), std::string::npos);
        // "running" is the line that other tests wait for as the sign of a connection under way.
        EXPECT_EQ(readShared(run / L"record.txt").find("running"), std::string::npos);
    }
}

// A console control event ends a connection run in order: the edge's shutdown lines, then the
// end recorded. Ctrl+C typed at the edge's console is the event Wine delivers to another console
// (the signal tool's Ctrl+Break has a test of its own).
TEST_F(FakeCompanionsTest, EndsInOrderOnAControlEventAtItsConsole) {
    SilentSupernode silent;
    // A console of its own, so that the key press reaches the edge and not the console of the test
    // program.
    ChildProcess connection(
        edge, L"-x 1 -l " + widen(silent.address()) + L" -c testgroup -a 10.66.0.5 -S1",
        CREATE_NEW_CONSOLE, output);
    ASSERT_TRUE(connection.started());
    // Started means the fixed address is set too: its netsh runs through cmd, which takes a
    // while under Wine, and an event typed meanwhile would be recorded before that line.
    ASSERT_TRUE(
        waitUntil([&] { return readShared(record).find("system: ") != std::string::npos; }, 30s));

    // The typing program finds the edge's console by the process ID it is given.
    ChildProcess typist(ownDirectory() / L"type_ctrl_c.exe", std::to_wstring(connection.id()),
                        CREATE_NO_WINDOW);
    ASSERT_TRUE(typist.started());
    ASSERT_TRUE(typist.endsWithin(30s));
    EXPECT_EQ(typist.exitCode(), 0u);

    ASSERT_TRUE(connection.endsWithin(20s)) << readShared(record);
    EXPECT_EQ(connection.exitCode(), 0u);
    const std::string recorded = readShared(record);
    // Searched as one text, so the end must be recorded directly after the signal.
    EXPECT_NE(recorded.find("signal: ctrl-c\r\nended: gracefully\r\n"), std::string::npos)
        << recorded;
    const std::string text = readShared(output);
    const std::vector<std::string> lines = crlfLines(text);
    const std::vector<std::string> shutdown = {
        "shutting down...",     "**********************************",
        "Packet stats:",        "      TX P2P: 0 pkts",
        "      RX P2P: 0 pkts",
    };
    // The shutdown block is eight lines: the five listed above and three checked one by one below.
    // With fewer lines the index in the loop would wrap.
    ASSERT_GE(lines.size(), shutdown.size() + 3) << text;
    for (std::size_t i = 0; i < shutdown.size(); ++i) {
        const std::string& line = lines[lines.size() - 8 + i];
        // Cuts off the time and source up to "] " but keeps the message's own indent, which is
        // part of the expected text.
        EXPECT_EQ(line.substr(line.find("] ") + 2), shutdown[i]);
    }
    // The sent count is left open, but the received one must be 0, as this supernode never
    // answers.
    EXPECT_NE(lines[lines.size() - 3].find("]       TX Supernode: "), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("]       RX Supernode: 0 pkts (0 broadcast)"),
              std::string::npos);
    EXPECT_NE(lines.back().find("] **********************************"), std::string::npos);
    // crlfLines drops the line ends, so only this check shows that the last line was finished.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(FakeCompanionsTest, TapInstallerHonoursTheSilentSwitchAndRecordsItsRun) {
    struct Case {
        std::wstring arguments;
        DWORD exitCode;
        std::string mode;
    };
    // The switch counts in upper case only, so /s stays interactive, and it is also found behind
    // another switch. Silent runs exit with 0, interactive ones with 2.
    const Case cases[] = {
        {L"/S", 0, "mode: silent"},
        {L"", 2, "mode: interactive"},
        {L"/s", 2, "mode: interactive"},
        {L"/NCRC /S", 0, "mode: silent"},
    };
    const std::filesystem::path installer = ownDirectory() / L"fake_tap_installer.exe";
    for (const Case& c : cases) {
        const ScratchFolder run(L"tap_installer");
        const std::filesystem::path installRecord = run / L"record.txt";
        ScopedEnvironment recordHere(L"VEXTRAL_FAKE_TAP_RECORD", installRecord.wstring());
        ChildProcess install(installer, c.arguments, 0);
        ASSERT_TRUE(install.started());
        ASSERT_TRUE(install.endsWithin(30s));
        EXPECT_EQ(install.exitCode(), c.exitCode);
        // Built the same way as in ChildProcess: without arguments no space follows the closing
        // quote.
        std::wstring command = L"\"" + installer.wstring() + L"\"";
        if (!c.arguments.empty()) {
            command += L" " + c.arguments;
        }
        // Between the two: where it ran and its TEMP.
        const std::string recorded = readShared(installRecord);
        EXPECT_TRUE(recorded.starts_with(
            "command line: " + std::string(command.begin(), command.end()) + "\r\n"))
            << recorded;
        // The line end in front makes sure that the mode is a whole line and the last one.
        EXPECT_TRUE(recorded.ends_with("\r\n" + c.mode + "\r\n")) << recorded;
    }
}

}  // namespace
}  // namespace vextral::fake_edge
