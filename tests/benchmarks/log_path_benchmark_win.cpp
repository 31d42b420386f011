// The run log's path under Wine, measured: the fake edge floods trace lines through the real
// pipe, read once by a plain read loop and once by the output monitor (with the main window and
// the open log window refreshing on the UI thread meanwhile), timing each message of the log's
// work during the flood; the UI thread's time per log tick with a 1 KiB and a 1 MiB log; the
// program's peak memory. Prints figures and ratios, checks nothing.
//
//   log_path_benchmark FAKE_EDGE_EXE [FLOOD_BYTES]
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "edge/output/edge_output_lines.h"
#include "edge/output/log_window_win.h"
#include "edge/output/output_monitor.h"
#include "edge/process/console_process.h"
#include "main_window/main_window_win.h"
#include "settings/memory_settings_store.h"
#include "text/json_codec.h"

namespace vextral {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

std::size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

std::size_t peakPrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakPagefileUsage;
}

// The edge's console child, counting what is read from it; once enough has been read it ends the
// edge, so that the run ends with the flood whatever the edge does after it.
class CountingChild final : public ConsoleChild {
  public:
    CountingChild(std::shared_ptr<ConsoleChild> inner, std::size_t enough)
        : inner_(std::move(inner)), enough_(enough) {}

    ProcessId processId() const override { return inner_->processId(); }
    bool isRunning() const override { return inner_->isRunning(); }
    bool waitForEnd(int milliseconds) override { return inner_->waitForEnd(milliseconds); }
    bool terminate() override { return inner_->terminate(); }
    std::string readOutput(std::size_t maxBytes) override {
        std::string piece = inner_->readOutput(maxBytes);
        count(piece.size());
        return piece;
    }
    std::string readOutputWithin(std::size_t maxBytes, int milliseconds) override {
        std::string piece = inner_->readOutputWithin(maxBytes, milliseconds);
        count(piece.size());
        return piece;
    }
    std::size_t bytesRead() const { return read_; }

  private:
    void count(std::size_t bytes) {
        read_ += bytes;
        if (read_ >= enough_ && !ended_) {
            ended_ = true;
            inner_->terminate();
        }
    }

    std::shared_ptr<ConsoleChild> inner_;
    std::size_t enough_;
    std::size_t read_ = 0;
    bool ended_ = false;
};

std::shared_ptr<CountingChild> startFloodingEdge(const std::wstring& edge, std::size_t flood) {
    SetEnvironmentVariableW(L"VEXTRAL_FAKE_EDGE_FLOOD", std::to_wstring(flood).c_str());
    SetEnvironmentVariableW(L"VEXTRAL_FAKE_EDGE_TIMEOUT_MS", L"600000");
    const std::shared_ptr<ConsoleProcess> console = makeConsoleProcess();
    // A fixed address: the edge starts at once, without a supernode (none answers on port 9).
    const std::wstring command = L"\"" + edge + L"\" -c bench -l 127.0.0.1:9 -a 10.66.0.5";
    // The console runner starts programs only in a folder of their own: the edge's.
    const std::wstring folder = std::filesystem::absolute(edge).parent_path().wstring();
    if (!console->start(command, folder, SW_HIDE) || !console->currentChild()) {
        std::fprintf(stderr, "cannot start the fake edge\n");
        std::exit(1);
    }
    return std::make_shared<CountingChild>(console->currentChild(), flood);
}

// Bytes per second of a plain read loop on the edge's pipe.
double plainReadLoop(const std::wstring& edge, std::size_t flood) {
    auto console = startFloodingEdge(edge, flood);
    const auto start = Clock::now();
    while (!console->readOutput(kOutputReadSize).empty()) {
    }
    const double seconds = secondsSince(start);
    std::printf("plain read loop: %.1f MB in %.2f s\n", megabytes(console->bytesRead()), seconds);
    return static_cast<double>(console->bytesRead()) / seconds;
}

struct MonitorRun {
    double bytesPerSecond = 0;
    std::vector<double> tickSeconds;
};

// Bytes per second of the output monitor on a worker, while the UI thread runs the main window
// and the open log window with its timer.
MonitorRun monitoredRun(const std::wstring& edge, std::size_t flood, MainWindow& main,
                        LogWindow& log, AppState& app) {
    auto console = startFloodingEdge(edge, flood);
    MonitorRun run;
    std::atomic<bool> done{false};
    double seconds = 0;
    const auto start = Clock::now();
    std::thread monitor([&] {
        const std::shared_ptr<const EdgeRun> edgeRun = app.edgeRuns.begin(console, console);
        monitorOutput(app, main, *edgeRun);
        seconds = secondsSince(start);
        done = true;
        PostMessageW(main.handle(), WM_NULL, 0, 0);
    });
    main.toggleSideWindow(log);
    // The window's own timer drives its refreshes; each tick is timed here as it runs.
    MSG message;
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The log's work: its tick, and the pieces of text that follow it, each a timer message.
        const bool logTick = message.hwnd == log.handle() && message.message == WM_TIMER;
        const auto tickStart = Clock::now();
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (logTick) {
            run.tickSeconds.push_back(secondsSince(tickStart));
        }
    }
    monitor.join();
    main.toggleSideWindow(log);
    run.bytesPerSecond = static_cast<double>(console->bytesRead()) / seconds;
    std::printf("monitor: %.1f MB in %.2f s; log %.2f MB; status \"%s\"\n",
                megabytes(console->bytesRead()), seconds, megabytes(app.logText().size()),
                json::gbkToUtf8(main.text(Control::运行状态标签)).c_str());  // the terminal's text
    return run;
}

// Bytes per second of the monitor's line handling alone, on trace lines in memory.
double linesInMemory(MainWindow& main) {
    EdgeOutputLines lines(main);
    const std::string line =
        "16/Dec/2026 10:12:36 [src/edge_utils.c:2144] Tx PACKET of 80 bytes to FF:FF:FF:FF:FF:FF "
        "[127.0.0.1:9]\r\n";
    std::string piece;
    while (piece.size() + line.size() <= kOutputReadSize) {
        piece += line;
    }
    std::size_t bytes = 0;
    const auto start = Clock::now();
    while (bytes < 4'000'000) {
        lines.processOutputPiece(piece);
        bytes += piece.size();
    }
    return static_cast<double>(bytes) / secondsSince(start);
}

// Median seconds of a log tick that appends one line to a log of `size` bytes.
double tickWithLogOf(std::size_t size, MainWindow& main) {
    AppState app;
    LogWindow log(app);
    const std::string line = "[2026-12-16 10:12:36] Tx PACKET of 80 bytes to FF:FF:FF:FF:FF:FF\r\n";
    while (app.logText().size() + line.size() <= size) {
        app.appendLog(line);
    }
    main.toggleSideWindow(log);
    // The log shows the whole text before the ticks are timed.
    while (log.piecesWaiting()) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }
    std::vector<double> ticks;
    for (int i = 0; i < 101; ++i) {
        app.appendLog(line);
        const auto start = Clock::now();
        log.refresh();
        ticks.push_back(secondsSince(start));
    }
    main.toggleSideWindow(log);
    std::sort(ticks.begin(), ticks.end());
    return ticks[ticks.size() / 2];
}

int run(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: log_path_benchmark FAKE_EDGE_EXE [FLOOD_BYTES]\n");
        return 2;
    }
    const std::wstring edge = argv[1];
    const std::size_t flood = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 50'000'000;

    AppState app;
    MemorySettingsStore settings;
    MainWindow main(app, settings);
    if (!main.create()) {
        return 1;
    }
    ShowWindow(main.handle(), SW_SHOWNORMAL);
    LogWindow log(app);

    const std::size_t baseBytes = privateBytes();
    const double plain = plainReadLoop(edge, flood);
    const MonitorRun monitored = monitoredRun(edge, flood, main, log, app);
    const std::size_t peakBytes = peakPrivateBytes();

    const double inMemory = linesInMemory(main);
    const double smallTick = tickWithLogOf(1024, main);
    const double largeTick = tickWithLogOf(RunLog::kDefaultCapacity - 64 * 1024, main);

    std::vector<double> ticks = monitored.tickSeconds;
    std::sort(ticks.begin(), ticks.end());
    std::printf(
        "\nthroughput: plain read loop %.1f MB/s, monitor %.1f MB/s, ratio monitor/plain "
        "%.2f (goal >= 0.8)\n",
        plain / 1e6, monitored.bytesPerSecond / 1e6, monitored.bytesPerSecond / plain);
    std::printf("line handling alone, in memory: %.2f MB/s\n", inMemory / 1e6);
    std::printf(
        "log tick adding one line: 1 KiB log %.3f ms, 1 MiB log %.3f ms, ratio %.2f "
        "(goal <= 2)\n",
        smallTick * 1e3, largeTick * 1e3, largeTick / smallTick);
    if (!ticks.empty()) {
        std::printf(
            "log ticks during the flood: %zu, median %.1f ms (goal <= 50), longest %.1f ms "
            "(goal <= 200)\n",
            ticks.size(), ticks[ticks.size() / 2] * 1e3, ticks.back() * 1e3);
    }
    std::printf(
        "memory: private bytes %.1f MB before, peak %.1f MB (flood %.1f MB, log cap "
        "%.1f MB)\n",
        megabytes(baseBytes), megabytes(peakBytes), megabytes(flood),
        megabytes(RunLog::kDefaultCapacity));
    return 0;
}

}  // namespace
}  // namespace vextral

int wmain(int argc, wchar_t** argv) {
    return vextral::run(argc, argv);
}
