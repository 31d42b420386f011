// The soak run: a day of use in cycles, against one launcher (a connect session,
// e2e/connect_session_win.h), and what the launcher holds after it.
//
//   e2e_soak VEXTRAL_EXE FAKE_SUPERNODE_EXE FAKE_EDGE_EXE CYCLES [gtest arguments]
//
// Each cycle connects, waits for " 连接成功！点此查看日志", opens the run log and checks that it
// holds exactly this run's lines (the fake edge records every line it writes), opens and closes
// the peer list, closes the run log and stops. Every 4th cycle ends the edge from outside instead
// of stopping it; every 10th cycle first loads the server list while the web service is down
// (and again once it is back), and saves new options while the edge runs (a restart). After each
// stop no edge process may be left.
//
// After the warm-up cycles, every 10th cycle after them and at the end, the launcher's figures are
// read at rest: handles, GDI and USER objects, threads and private bytes as Windows gives them for
// another process; its handles and private bytes (PagefileUsage) in the system's process list; its
// windows; and, from Linux, the open descriptors, threads and private data (VmData) of the Wine
// process that runs it (Wine 8 answers 0 for another process's handle count, GUI objects and
// private bytes). The test fails when a count grew from the first reading to the last by more than
// its allowance, or a byte figure along the line fitted through all readings. The descriptors Wine
// leaves open on its cache of revocation lists (one per revocation check that WinHttp makes, with
// no handle of the launcher behind it) are shown apart and not judged.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/connect_session_win.h"
#include "e2e/launcher_driver_win.h"
#include "e2e/process_figures_win.h"
#include "support/environment_setting_win.h"

namespace vextral {
namespace {

using testing::ScopedEnvironment;

int soakCycles = 20;
constexpr int kWarmUpCycles = 10;
// The web service and the supernode outlive the longest soak: 200 cycles take well under an
// hour.
constexpr int kLifetimeSeconds = 4 * 3600;

// Two hosts for the peer list.
constexpr char kPeers[] =
    R"([{"ip4addr":"10.9.0.2/24","macaddr":"02:11:22:33:44:55","sockaddr":"203.0.113.7:5000",)"
    R"("desc":"pc-one","last_seen":"1700000000"},)"
    R"({"ip4addr":"10.9.0.3/24","macaddr":"02:AA:BB:CC:DD:EE","sockaddr":"198.51.100.1:6000",)"
    R"("desc":"pc-two","last_seen":"1700000000"}])";

// The built-in servers the launcher lists when the web service gives nothing.
const std::vector<std::string> kBuiltInServers = {std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9527",
                                                  std::string(VEXTRAL_SUPERNODE_HOST_2) + ":9527"};

// The message of a line, after its time and source: "<time> [<source>] message" as the edge
// writes it, "[<date time>] message" as the run log shows it.
std::string messageOf(const std::string& line) {
    const std::size_t end = line.find("] ");
    return end == std::string::npos ? line : line.substr(end + 2);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

// The tag the fake edge gives the lines of one run: its process id and start time, since Wine
// hands a freed process id to the next process soon.
std::string runTag(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return {};
    }
    FILETIME created{};
    FILETIME ignored{};
    GetProcessTimes(process, &created, &ignored, &ignored, &ignored);
    CloseHandle(process);
    const std::uint64_t start =
        (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return std::to_string(processId) + "@" + std::to_string(start);
}

// One figure of the table: how it is read from the figures, and the growth beyond noise allowed
// in all (-1: shown, not judged). A count must not grow by more than its allowance from the
// first reading to the last; a byte figure, which moves up and down with the heaps, by the
// growth of the straight line fitted through all readings.
struct Figure {
    const char* name;
    std::int64_t (*value)(const ProcessFigures&);
    std::int64_t allowance;
    bool bytes;
};

// The allowances hold whatever the number of cycles: a count that grows by one per cycle passes
// them within a few cycles.
constexpr std::int64_t kMiB = 1024 * 1024;
const Figure kFigures[] = {
    {"handles (GetProcessHandleCount)", [](const ProcessFigures& f) { return f.handles; }, 2,
     false},
    {"GDI objects (GetGuiResources)", [](const ProcessFigures& f) { return f.gdiObjects; }, 2,
     false},
    {"USER objects (GetGuiResources)", [](const ProcessFigures& f) { return f.userObjects; }, 2,
     false},
    {"threads (Toolhelp)", [](const ProcessFigures& f) { return f.threads; }, 0, false},
    {"private bytes (GetProcessMemoryInfo)", [](const ProcessFigures& f) { return f.privateBytes; },
     kMiB, true},
    {"handles (NtQuerySystemInformation process list)",
     [](const ProcessFigures& f) { return f.listedHandles; }, 2, false},
    {"private bytes (process list: PagefileUsage)",
     [](const ProcessFigures& f) { return f.listedPrivateBytes; }, kMiB, true},
    {"windows (EnumWindows, EnumChildWindows)", [](const ProcessFigures& f) { return f.windows; },
     0, false},
    {"descriptors of the Wine process (Linux /proc/PID/fd)",
     [](const ProcessFigures& f) { return f.descriptors; }, -1, false},
    {"  of those, on Wine's revocation list cache",
     [](const ProcessFigures& f) { return f.revocationCacheDescriptors; }, -1, false},
    {"  the others",
     [](const ProcessFigures& f) {
         return f.descriptors < 0 || f.revocationCacheDescriptors < 0
                    ? -1
                    : f.descriptors - f.revocationCacheDescriptors;
     },
     2, false},
    {"threads of the Wine process (Linux /proc/PID/task)",
     [](const ProcessFigures& f) { return f.linuxThreads; }, 0, false},
    {"private data of the Wine process (Linux VmData)",
     [](const ProcessFigures& f) { return f.linuxPrivateBytes; }, kMiB, true},
};

// The slope of the straight line through the points (cycle, value), per cycle.
double fittedSlope(const std::vector<std::pair<int, std::int64_t>>& points) {
    if (points.size() < 2) {
        return 0;
    }
    double meanX = 0;
    double meanY = 0;
    for (const auto& [x, y] : points) {
        meanX += x;
        meanY += static_cast<double>(y);
    }
    meanX /= static_cast<double>(points.size());
    meanY /= static_cast<double>(points.size());
    double covariance = 0;
    double variance = 0;
    for (const auto& [x, y] : points) {
        covariance += (x - meanX) * (static_cast<double>(y) - meanY);
        variance += (x - meanX) * (x - meanX);
    }
    return variance > 0 ? covariance / variance : 0;
}

class Soak : public ::testing::Test, protected ConnectSession {
  protected:
    Soak() : ConnectSession(kLifetimeSeconds) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare());
        web.reply(L"edges", kPeers);
        ASSERT_NO_FATAL_FAILURE(startLauncher());
        setText(kGroupBox, "soakgroup");
    }
    void TearDown() override { finish(); }

    // One cycle; `number` counts from 1.
    void cycle(int number) {
        if (number % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(reloadWhileTheServiceIsDown());
        }
        const std::size_t runsBefore = connectionRuns().size();
        press(kStartButton);
        ASSERT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
        ASSERT_EQ(connectionRuns().size(), runsBefore + 1);
        if (number % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(restartWithNewOptions(number));
        }
        ASSERT_NO_FATAL_FAILURE(checkTheRunLog());
        ASSERT_NO_FATAL_FAILURE(openAndCloseThePeerList());
        ASSERT_NO_FATAL_FAILURE(closeTheRunLog());
        if (number % 4 == 0) {
            endEveryEdge();
            // An edge that ended by itself: the failure shows, and the run log stays.
            ASSERT_TRUE(waitForStatus(kStatusFailed, kWatchTicksMs))
                << "the edge ended from outside: " << status();
        } else {
            press(kStartButton);
            ASSERT_TRUE(waitForStatus(kStatusIdle)) << status();
        }
        ASSERT_TRUE(waitFor([] { return edgeProcesses().empty(); }))
            << edgeProcesses().size() << " edge processes left after the stop";
        // The next press must find start enabled again.
        ASSERT_TRUE(waitFor([&] { return showsIdleControls(); }))
            << "the idle look did not come back";
    }

    // 图片框3 loads the server list while the web service drops every connection: the built-in
    // servers. Once the service is back, again: its list.
    void reloadWhileTheServiceIsDown() {
        ServerBox box(window);
        web.setOffline(true);
        press(kReloadPicture);
        ASSERT_TRUE(box.waitForItems(kBuiltInServers)) << "reloading while the service is down";
        web.setOffline(false);
        press(kReloadPicture);
        ASSERT_TRUE(box.waitForItems({server})) << "reloading once the service is back";
    }

    // Saves options that differ from the last ones while the edge runs: the launcher restarts it
    // with them.
    void restartWithNewOptions(int number) {
        const std::string options = "-r -M " + std::to_string(1300 + number % 100);
        press(kExtraParamsPicture);
        HWND optionsWindow = launcher->topLevelWindow(L"VextralExtraParamsWindow", nullptr);
        ASSERT_NE(optionsWindow, nullptr);
        SendMessageW(controlAt(optionsWindow, kOptionsBox.x, kOptionsBox.y), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(wide(options).c_str()));
        // The save waits for the restart on the launcher's UI thread: posted.
        HWND save = controlAt(optionsWindow, kSavePicture.x, kSavePicture.y);
        ASSERT_NE(save, nullptr);
        const std::size_t runsBefore = connectionRuns().size();
        PostMessageW(optionsWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(save), STN_CLICKED),
                     reinterpret_cast<LPARAM>(save));
        ASSERT_TRUE(waitFor([&] { return connectionRuns().size() == runsBefore + 1; }))
            << "no restart\n"
            << record();
        ASSERT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
        EXPECT_TRUE(connectionRuns().back().ends_with(" " + options)) << connectionRuns().back();
        EXPECT_FALSE(IsWindow(optionsWindow));
    }

    // Opens the run log and waits until it shows exactly the lines the running edge wrote, from
    // its first: nothing of an earlier run, nothing twice, nothing missing.
    void checkTheRunLog() {
        const std::vector<DWORD> edges = edgeProcesses();
        ASSERT_EQ(edges.size(), 1u) << "one edge runs";
        const std::string tag = "output " + runTag(edges[0]) + ": ";
        press(kStatusLabel);
        logWindow = launcher->topLevelWindow(L"VextralLogWindow", nullptr);
        ASSERT_NE(logWindow, nullptr);
        HWND logBox = childrenOf(logWindow).at(0).handle;
        std::vector<std::string> written;
        std::vector<std::string> shown;
        const bool same = waitFor(
            [&] {
                written.clear();
                for (const std::string& line : linesOf(record())) {
                    if (line.starts_with(tag)) {
                        written.push_back(messageOf(line.substr(tag.size())));
                    }
                }
                shown.clear();
                for (const std::string& line : linesOf(windowText(logBox))) {
                    shown.push_back(messageOf(line));
                }
                return !written.empty() && shown == written;
            },
            10000);
        ASSERT_TRUE(same) << "the run log shows:\n"
                          << joined(shown) << "the edge wrote:\n"
                          << joined(written);
    }

    void openAndCloseThePeerList() {
        press(kPeersPicture);
        HWND peers = launcher->topLevelWindow(L"VextralPeerWindow", nullptr);
        ASSERT_NE(peers, nullptr) << "no peer list";
        press(kPeersPicture);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(peers); })) << "the peer list stays";
    }

    void closeTheRunLog() {
        PostMessageW(logWindow, WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(logWindow) || !IsWindowVisible(logWindow); }))
            << "the run log stays";
    }

    // The launcher's figures at rest: the smallest of readings over a few seconds after a stop.
    ProcessFigures restingFigures() {
        HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, launcher->id());
        EXPECT_NE(process, nullptr);
        Sleep(3000);
        ProcessFigures figures = readProcessFigures(process, launcher->id(), linuxId);
        for (int i = 0; i < 5; ++i) {
            Sleep(500);
            figures = smallestOf(figures, readProcessFigures(process, launcher->id(), linuxId));
        }
        CloseHandle(process);
        return figures;
    }

    // The launcher's edges inherit it: the fake edge records every line it writes.
    ScopedEnvironment recordEdgeOutput{L"VEXTRAL_FAKE_EDGE_RECORD_OUTPUT", L"1"};
    HWND logWindow = nullptr;
    long linuxId = 0;
};

std::string seconds(std::chrono::steady_clock::duration time) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", std::chrono::duration<double>(time).count());
    return text;
}

TEST_F(Soak, CyclesOfADayLeaveNothingBehind) {
    linuxId = linuxProcessId(programPath());
    std::printf(
        "soak: %d cycles, the first %d to warm up; the launcher is Windows process %lu, "
        "Linux process %ld\n",
        soakCycles, std::min(soakCycles, kWarmUpCycles), launcher->id(), linuxId);
    // Readings at rest after the warm-up, every 10th cycle and after the last one.
    std::vector<std::pair<int, ProcessFigures>> readings;
    const int warmUp = std::min(soakCycles, kWarmUpCycles);
    const auto began = std::chrono::steady_clock::now();
    for (int number = 1; number <= soakCycles; ++number) {
        const auto cycleBegan = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(cycle(number)) << "in cycle " << number;
        std::printf("soak: cycle %d/%d%s%s%s done in %s\n", number, soakCycles,
                    number % 4 == 0 ? ", edge ended from outside" : "",
                    number % 10 == 0 ? ", server list reloaded while the service was down" : "",
                    number % 10 == 0 ? ", restarted with new options" : "",
                    seconds(std::chrono::steady_clock::now() - cycleBegan).c_str());
        std::fflush(stdout);
        if (number == warmUp || (number > warmUp && (number % 10 == 0 || number == soakCycles))) {
            readings.emplace_back(number, restingFigures());
        }
    }
    const ProcessFigures& start = readings.front().second;
    const ProcessFigures& end = readings.back().second;
    const int measured = soakCycles - warmUp;
    std::printf(
        "soak: %d cycles in %s; figures at rest (each the smallest of 6 readings) after cycle %d "
        "and after cycle %d, %d cycles apart; %zu readings in all, every 10th cycle:\n",
        soakCycles, seconds(std::chrono::steady_clock::now() - began).c_str(), warmUp, soakCycles,
        measured, readings.size());
    std::printf("  %-58s %12s %12s %10s %12s %12s %10s\n", "figure", "start", "end", "growth",
                "per cycle", "fitted", "allowed");
    for (const Figure& figure : kFigures) {
        const std::int64_t first = figure.value(start);
        const std::int64_t last = figure.value(end);
        if (first < 0 || last < 0) {
            std::printf("  %-58s not available here\n", figure.name);
            continue;
        }
        std::vector<std::pair<int, std::int64_t>> points;
        for (const auto& [number, figures] : readings) {
            points.emplace_back(number, figure.value(figures));
        }
        const std::int64_t growth = last - first;
        const double slope = fittedSlope(points);
        // The growth judged: from first to last for a count, along the fitted line for bytes.
        const double judged = figure.bytes ? slope * measured : static_cast<double>(growth);
        const std::string allowed =
            figure.allowance < 0 ? "not judged" : std::to_string(figure.allowance);
        std::printf("  %-58s %12" PRId64 " %12" PRId64 " %+10" PRId64 " %+12.2f %+12.0f %10s%s\n",
                    figure.name, first, last, growth,
                    measured > 0 ? static_cast<double>(growth) / measured : 0.0, slope * measured,
                    allowed.c_str(), figure.bytes ? " B" : "");
        if (figure.allowance >= 0) {
            EXPECT_LE(judged, static_cast<double>(figure.allowance)) << figure.name << " grew";
        }
    }
    std::printf("  (a figure that Wine answers with 0 for another process shows 0 at both ends)\n");
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (vextral::takeConnectPrograms(argc, argv) && argc > 4) {
        vextral::soakCycles = std::max(1, std::atoi(argv[4]));
    }
    return RUN_ALL_TESTS();
}
