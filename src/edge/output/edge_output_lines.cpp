#include "edge/output/edge_output_lines.h"

#include <array>
#include <optional>

#include "edge/output/trace_line.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/run_status_texts.h"
#include "text/regex_object.h"
#include "text/text_search.h"

namespace vextral {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kAddressPattern =
    R"(Local.+?IP.+?([0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}))";
// Every text the address pattern matches holds this (case is ignored): a line without it is not
// searched.
constexpr std::string_view kAddressLineMark = "local";
constexpr std::array<std::string_view, 3> kAcceptedAddressPrefixes = {"172.", "192.", "10."};

constexpr std::array<std::string_view, 2> kSuccessTexts = {
    "[OK] Edge Peer", "[OK] edge <<< ================ >>> supernode"};
constexpr std::string_view kFailureText = "not responding";

bool isAcceptedAddress(std::string_view address) {
    for (std::string_view prefix : kAcceptedAddressPrefixes) {
        if (address.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// What the lines of one piece say; the last line that says something wins.
struct EdgeOutputLines::Outcome {
    std::optional<std::string> address;
    std::optional<std::string_view> status;
};

void EdgeOutputLines::judgeLine(std::string_view line, Outcome& outcome) const {
    if (containsIgnoringCase(line, kAddressLineMark)) {
        RegexObject address;
        address.search(kAddressPattern, line);
        if (address.matchCount() == 1 && address.groupCount() == 1) {
            std::string found = address.groupText(1, 1);
            if (isAcceptedAddress(found)) {
                outcome.address = std::move(found);
            }
        }
    }
    for (std::string_view success : kSuccessTexts) {
        if (containsIgnoringCase(line, success)) {
            outcome.status = texts::kStatusConnected;
        }
    }
    // Checked after the success texts: within one line the failure wins.
    if (containsIgnoringCase(line, kFailureText)) {
        outcome.status = texts::kStatusConnectFailed;
    }
}

std::string EdgeOutputLines::processLines(std::string_view lines) {
    Outcome outcome;
    std::string log;
    while (!lines.empty()) {
        const std::size_t end = lines.find(kLineEnd);
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + kLineEnd.size());
        if (line.empty()) {
            continue;
        }
        judgeLine(line, outcome);
        if (std::optional<std::string> logged = traceLineInLogForm(line)) {
            log += *logged;
            log += kLineEnd;
        }
    }
    // The address only while the form asks for an assigned one; asked only when there is one,
    // since each question is a call to the UI thread.
    if (outcome.address && window_.isChecked(Control::DHCP选择框)) {
        window_.setText(Control::虚拟IP, *outcome.address);
    }
    if (outcome.status) {
        window_.setText(Control::运行状态标签, *outcome.status);
    }
    return log;
}

std::string EdgeOutputLines::processOutputPiece(std::string_view piece) {
    // The carried text holds no line end; one may have been split between it and this piece.
    const std::size_t searchFrom = carried_.empty() ? 0 : carried_.size() - 1;
    carried_.append(piece);
    const std::size_t endInNew = std::string_view(carried_).substr(searchFrom).rfind(kLineEnd);
    const std::size_t lastEnd =
        endInNew == std::string_view::npos ? std::string::npos : searchFrom + endInNew;
    if (lastEnd == std::string::npos) {
        return carried_.size() > kLongestCarriedLine ? flushCarriedLine() : std::string();
    }
    const std::size_t wholeLength = lastEnd + kLineEnd.size();
    std::string log = processLines(std::string_view(carried_).substr(0, wholeLength));
    carried_.erase(0, wholeLength);
    if (carried_.size() > kLongestCarriedLine) {
        log += flushCarriedLine();
    }
    return log;
}

std::string EdgeOutputLines::flushCarriedLine() {
    const std::string line = std::move(carried_);
    carried_.clear();
    return processLines(line);
}

}  // namespace vextral
