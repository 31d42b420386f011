/*
 * Runs recorded and handwritten edge output through EdgeOutputLines and compares the text returned
 * for the log and the two labels it changes on a fake main window. All tests but the last two go
 * through feed(), which builds a new window and a new line reader for each call, so no carried
 * text or label passes from one case to the next. The carried-line test keeps one reader across
 * calls because its order of calls is the point, and the month test calls monthNumber() directly.
 */
#include "edge/output/edge_output_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edge/output/trace_line.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_status_texts.h"
#include "support/fake_main_window.h"
#include "text/fixture_files.h"

namespace vextral {
namespace {

using testing::readFixture;
using testing::toCrLf;

// What the main window and the log show after some output.
struct Seen {
    std::string log;
    std::string address;
    std::string status;

    // Compares log, address and status together, so one assertion covers everything a piece size
    // could disturb.
    bool operator==(const Seen&) const = default;
};

// Feeds the output in pieces of `size` bytes (0: all at once), then ends it.
Seen feed(const std::string& output, std::size_t size, bool dhcp = true) {
    FakeMainWindow window;
    window.setChecked(Control::DHCP选择框, dhcp);
    EdgeOutputLines lines(window);
    std::string log;
    // Empty output with size 0 gives a step of 0, which is harmless because the loop below then
    // never runs.
    const std::size_t step = size == 0 ? output.size() : size;
    for (std::size_t at = 0; at < output.size(); at += step) {
        // substr() shortens the last piece: 10 bytes in steps of 4 go in as 4, 4 and 2.
        log += lines.processOutputPiece(std::string_view(output).substr(at, step));
    }
    // Without this, a last line that has no line end would be missing from the log.
    log += lines.flushCarriedLine();
    return {log, window.text(Control::虚拟IP), window.text(Control::运行状态标签)};
}

// One recording and what it must lead to. firstLogLine is compared as a prefix, so it may stop
// after the date where the rest of the line doesn't matter.
struct RecordedRun {
    const char* file;
    const char* firstLogLine;  // empty: nothing is logged
    std::string_view address;
    std::string_view status;
};

// The Windows edge writes CR LF; the Linux recordings are converted.
std::string windowsOutput(const std::string& file) {
    const std::string text = readFixture(file);
    // The slash ties the match to the start of the file name; other recordings come back as they
    // are.
    return file.find("/linux-") != std::string::npos ? toCrLf(text) : text;
}

TEST(EdgeOutputLines, RecordedEdgeOutputGivesTheSameResultForEveryPieceSize) {
    const RecordedRun runs[] = {
        {"n2n-3.0/linux-edge-register-dhcp.txt",
         "[2026-12-16 10:12:36] adding supernode = 127.0.0.1:7654\r\n", "10.135.89.187",
         texts::kStatusConnected},
        {"n2n-3.0/linux-edge-register-dhcp-v.txt", "[2026-12-16 ", "10.135.89.187",
         texts::kStatusConnected},
        {"n2n-3.0/linux-edge-register-static.txt", "[2026-12-16 ", "10.66.0.5",
         texts::kStatusConnected},
        {"n2n-3.0/linux-edge-not-responding.txt", "[2026-12-16 ", "10.66.0.5",
         texts::kStatusConnectFailed},
        {"n2n-3.0/win-edge-no-tap-static.txt",
         "[2026-12-16 10:18:34] adding supernode = 127.0.0.1:7654\r\n", texts::kWaitingForAddress,
         texts::kStatusIdle},
    };
    for (const RecordedRun& run : runs) {
        SCOPED_TRACE(run.file);
        const std::string output = windowsOutput(run.file);
        // With empty output the loop over piece sizes would check nothing.
        ASSERT_FALSE(output.empty());
        const Seen whole = feed(output, 0);
        EXPECT_TRUE(whole.log.starts_with(run.firstLogLine)) << whole.log;
        // Every log starts with an empty prefix, so the check above can't tell that nothing was
        // logged; this one can.
        EXPECT_EQ(whole.log.empty(), std::string_view(run.firstLogLine).empty());
        EXPECT_EQ(whole.address, run.address);
        EXPECT_EQ(whole.status, run.status);
        // A piece as long as the output or longer is the whole output at once.
        for (std::size_t size = 1; size <= std::min<std::size_t>(2048, output.size()); ++size) {
            // Size 1 puts a border between every two bytes, CR and LF included, so each line has
            // to be put together from carried text.
            const Seen inPieces = feed(output, size);
            ASSERT_EQ(inPieces, whole) << "pieces of " << size << " bytes";
        }
    }
}

TEST(EdgeOutputLines, LogsEveryTraceLineDateFirstAndNothingElse) {
    const std::string output = windowsOutput("n2n-3.0/linux-edge-register-dhcp.txt");
    const std::string log = feed(output, 0).log;
    std::size_t traceLines = 0;
    // Stepping one past each hit keeps find() from returning the same place forever.
    for (std::size_t at = 0; (at = output.find("/Dec/2026 ", at)) != std::string::npos; ++at) {
        ++traceLines;
    }
    std::size_t logLines = 0;
    for (std::size_t at = 0; (at = log.find("\r\n[2026-12-16 ", at)) != std::string::npos; ++at) {
        ++logLines;
    }
    // The search needs a line end before the date, which the first log line lacks: three logged
    // lines give two hits.
    EXPECT_EQ(logLines + 1, traceLines);
    EXPECT_NE(log.find("[2026-12-16 10:12:36] [OK] edge <<< ================ >>> supernode\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("edge_utils.c"), std::string::npos);
}

TEST(EdgeOutputLines, TheHelpTextLogsNothingAndChangesNothing) {
    EXPECT_EQ(feed(windowsOutput("n2n-3.0/win-edge-help.txt"), 0),
              (Seen{"", std::string(texts::kWaitingForAddress), std::string(texts::kStatusIdle)}));
}

TEST(EdgeOutputLines, RewritesLines) {
    struct Case {
        const char* output;
        const char* log;
    };
    // An unknown month is kept with an "a" added, so Mai becomes Maia. Lines without the trace
    // form leave no text, not even a blank line.
    const Case cases[] = {
        {"05/Mar/2024 09:15:30 [edge.c:120] hello there\r\n",
         "[2024-03-05 09:15:30] hello there\r\n"},
        {"05/Mai/2024 09:15:30 [edge.c:120] x\r\n", "[2024-Maia-05 09:15:30] x\r\n"},
        {"16/Dec/2026 10:12:36 [src/edge.c:1085] starting\r\n",
         "[2026-12-16 10:12:36] starting\r\n"},
        {"usage: edge <config file> [-d <tap device>]\r\n\r\n", ""},
        {"\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feed(c.output, 0).log, c.log) << c.output;
    }
}

TEST(EdgeOutputLines, ShowsOnlyAnAcceptedAddressWhileDhcpIsChecked) {
    struct Case {
        const char* output;
        bool dhcp;
        std::string_view address;
    };
    const std::string_view waiting = texts::kWaitingForAddress;
    const Case cases[] = {
        {"created local tap device IP: 10.0.0.5, Mask: 255.255.255.0\r\n", true, "10.0.0.5"},
        {"created local tap device IP: 10.0.0.5, Mask: 255.255.255.0\r\n", false, waiting},
        {"created local tap device IP: 172.16.0.9\r\n", true, "172.16.0.9"},
        {"created local tap device IP: 192.168.7.2\r\n", true, "192.168.7.2"},
        {"created local tap device IP: 100.64.0.2\r\n", true, waiting},
        // Two addresses on one line: neither is taken.
        {"Local IP: 10.0.0.5 Local IP: 10.0.0.6\r\n", true, waiting},
        // Each line on its own: the later address stands.
        {"Local IP: 10.0.0.5\r\nLocal IP: 10.0.0.6\r\n", true, "10.0.0.6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feed(c.output, 0, c.dhcp).address, c.address) << c.output << " dhcp " << c.dhcp;
    }
}

TEST(EdgeOutputLines, TheLastLineThatTellsTheOutcomeSetsTheStatus) {
    const std::string ok =
        "16/Dec/2026 10:12:36 [edge_utils.c:2730] [OK] edge <<< ================ >>> supernode\r\n";
    // Written [ok] here and [OK] above: both must count as connected.
    const std::string peer = "16/Dec/2026 10:12:36 [edge_utils.c:2730] [ok] EDGE PEER\r\n";
    const std::string lost =
        "16/Dec/2026 10:15:10 [edge_utils.c:1541] WARNING: supernode not responding\r\n";
    struct Case {
        std::string output;
        std::string_view status;
    };
    const Case cases[] = {
        {ok, texts::kStatusConnected},
        {peer, texts::kStatusConnected},
        {lost, texts::kStatusConnectFailed},
        {ok + lost, texts::kStatusConnectFailed},
        {lost + ok, texts::kStatusConnected},
        // Both on one line: the failure wins.
        {"[OK] Edge Peer; supernode not responding\r\n", texts::kStatusConnectFailed},
        {"16/Dec/2026 10:12:36 [edge.c:1] nothing to report\r\n", texts::kStatusIdle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feed(c.output, 0).status, c.status) << c.output;
        // "supernode not responding" has 24 characters, so no 7-byte piece holds it whole; the
        // status has to come from joined lines.
        EXPECT_EQ(feed(c.output, 7).status, c.status) << c.output;
    }
}

TEST(EdgeOutputLines, CarriesAnUnfinishedLineUntilItEndsOrGrowsTooLong) {
    FakeMainWindow window;
    EdgeOutputLines lines(window);
    EXPECT_EQ(lines.processOutputPiece("16/Dec/2026 10:12:36 [edge.c:1] sta"), "");
    // A CR alone doesn't end the line; the LF in the next piece does.
    EXPECT_EQ(lines.processOutputPiece("rted\r"), "");
    // Only the finished line is returned, joined from three pieces. The text after the LF becomes
    // the new carried line.
    EXPECT_EQ(lines.processOutputPiece("\n16/Dec/2026 10:12:37 [edge.c:2] next"),
              "[2026-12-16 10:12:36] started\r\n");
    EXPECT_EQ(lines.flushCarriedLine(), "[2026-12-16 10:12:37] next\r\n");
    // The flush before this one emptied the carried text, so nothing is logged twice.
    EXPECT_EQ(lines.flushCarriedLine(), "");

    // A line without an end is taken whole once it passes the limit.
    const std::string head = "16/Dec/2026 10:12:38 [edge.c:3] ";
    // The body alone is as long as the limit, so the 32 characters of the head push the line past
    // it before the loop ends.
    const std::string body(EdgeOutputLines::kLongestCarriedLine, 'x');
    EXPECT_EQ(lines.processOutputPiece(head), "");
    std::string log;
    for (std::size_t at = 0; at < body.size(); at += 2048) {
        log += lines.processOutputPiece(body.substr(at, 2048));
    }
    EXPECT_EQ(log, "[2026-12-16 10:12:38] " + body + "\r\n");
    // Taking the overlong line leaves nothing carried behind.
    EXPECT_EQ(lines.flushCarriedLine(), "");
}

TEST(MonthNumber, NamesTheMonthsExactly) {
    const std::vector<std::string> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::vector<std::string> numbers = {"01", "02", "03", "04", "05", "06",
                                              "07", "08", "09", "10", "11", "12"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(monthNumber(names[i]), numbers[i]);
    }
    // The match is exact in case and length. Anything else comes back with "a" added, so the empty
    // name gives just "a".
    for (const char* other : {"Mai", "jan", "DEC", "", "January"}) {
        EXPECT_EQ(monthNumber(other), std::string(other) + "a");
    }
}

}  // namespace
}  // namespace vextral
