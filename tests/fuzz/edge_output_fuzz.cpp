// The edge's output as the launcher reads it: the input, cut into pieces at places chosen by its
// last bytes, goes through EdgeOutputLines and through the output monitor. Where the reads end
// must not change the log or what the main window shows.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "edge/output/edge_output_lines.h"
#include "edge/output/output_monitor.h"
#include "fuzz_check.h"
#include "support/fake_main_window.h"
#include "support/scripted_console_process.h"

namespace vextral {
namespace {

// The pieces of `text`, cut after lengths taken from `cuts` (1 to 256 bytes each, in turn).
std::vector<std::string> piecesOf(std::string_view text, std::string_view cuts) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; !text.empty(); ++i) {
        const std::size_t length =
            cuts.empty() ? text.size() : static_cast<unsigned char>(cuts[i % cuts.size()]) + 1u;
        pieces.emplace_back(text.substr(0, length));
        text.remove_prefix(std::min(length, text.size()));
    }
    return pieces;
}

struct Shown {
    std::string log;
    std::string address;
    std::string status;

    bool operator==(const Shown&) const = default;
};

Shown readInPieces(const std::vector<std::string>& pieces, bool assignedAddress) {
    FakeMainWindow window;
    window.setChecked(Control::DHCP选择框, assignedAddress);
    EdgeOutputLines lines(window);
    Shown shown;
    for (const std::string& piece : pieces) {
        const std::string log = lines.processOutputPiece(piece);
        FUZZ_CHECK(log.empty() || log.ends_with("\r\n"));
        shown.log += log;
    }
    shown.log += lines.flushCarriedLine();
    shown.address = window.text(Control::虚拟IP);
    shown.status = window.text(Control::运行状态标签);
    return shown;
}

}  // namespace
}  // namespace vextral

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The last eight bytes choose the cuts; the rest is the output. Inputs stay far below
    // EdgeOutputLines::kLongestCarriedLine (see scripts/fuzz), where an unfinished line is taken
    // whole wherever the reads ended.
    const std::size_t cutBytes = std::min<std::size_t>(8, size);
    const std::string_view output = input.substr(0, size - cutBytes);
    const std::string_view cuts = input.substr(size - cutBytes);
    if (output.size() >= EdgeOutputLines::kLongestCarriedLine)
        return 0;

    const bool assignedAddress = cutBytes > 0 && (cuts[0] & 1);
    const Shown whole = readInPieces({std::string(output)}, assignedAddress);
    const std::vector<std::string> pieces = piecesOf(output, cuts);
    FUZZ_CHECK(readInPieces(pieces, assignedAddress) == whole);
    FUZZ_CHECK(readInPieces(piecesOf(output, std::string_view("\0", 1)), assignedAddress) == whole);

    // The output monitor over a console whose reads return these pieces (a read takes at most
    // kOutputReadSize bytes).
    FakeMainWindow window;
    window.setChecked(Control::DHCP选择框, assignedAddress);
    ScriptedConsoleProcess console;
    console.pieces = pieces;
    console.start(L"edge", L"", 0);
    AppState app;
    const auto run = app.edgeRuns.begin(console.currentChild(), console.currentChild());
    monitorOutput(app, window, *run);
    FUZZ_CHECK(app.logText() == whole.log);
    FUZZ_CHECK(window.text(Control::运行状态标签) == whole.status);
    FUZZ_CHECK(window.text(Control::虚拟IP) == whole.address);
    return 0;
}
