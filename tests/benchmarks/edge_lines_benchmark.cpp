// The output monitor's line handling alone, natively: the edge's output in pieces of the monitor's
// read size, turned into run-log lines and window texts (the window in memory). Bytes per second
// for the trace flood of scripts/bench-log and for the recorded output of a real edge.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "edge/output/edge_output_lines.h"
#include "edge/output/output_monitor.h"
#include "support/fake_main_window.h"
#include "text/fixture_files.h"

namespace vextral {
namespace {

std::vector<std::string> inPieces(const std::string& output) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < output.size(); at += kOutputReadSize) {
        pieces.push_back(output.substr(at, kOutputReadSize));
    }
    return pieces;
}

std::string floodOutput() {
    const std::string line =
        "16/Dec/2026 10:12:36 [src/edge_utils.c:2144] Tx PACKET of 80 bytes to FF:FF:FF:FF:FF:FF "
        "[127.0.0.1:9]\r\n";
    std::string output;
    while (output.size() < 1'000'000) {
        output += line;
    }
    return output;
}

std::string recordedOutput() {
    std::string output;
    for (const char* file :
         {"n2n-3.0/linux-edge-register-dhcp-v.txt", "n2n-3.0/linux-edge-register-static.txt"}) {
        output += testing::toCrLf(testing::readFixture(file));
    }
    return output;
}

void handleLines(benchmark::State& state, const std::string& output) {
    const std::vector<std::string> pieces = inPieces(output);
    FakeMainWindow window;
    for (auto _ : state) {
        EdgeOutputLines lines(window);
        std::size_t logged = 0;
        for (const std::string& piece : pieces) {
            logged += lines.processOutputPiece(piece).size();
        }
        benchmark::DoNotOptimize(logged);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
}

void floodLines(benchmark::State& state) {
    handleLines(state, floodOutput());
}
void recordedLines(benchmark::State& state) {
    handleLines(state, recordedOutput());
}

BENCHMARK(floodLines)->Unit(benchmark::kMillisecond);
BENCHMARK(recordedLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vextral

BENCHMARK_MAIN();
