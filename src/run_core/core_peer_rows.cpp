/*
 * Carries the edge's peer rows as one text: a first line that tells how the question went, then
 * one JSON object a line. Encoder and decoder share the three first-line words, and both keep
 * "answered with no rows" apart from "did not answer".
 */
#include "run_core/core_peer_rows.h"

#include <string>
#include <utility>

#include "run_core/core_orders.h"

namespace vextral {
namespace {

constexpr std::string_view kNoEdge = "no edge";
constexpr std::string_view kNoAnswer = "no answer";
constexpr std::string_view kAnswered = "answered";

}  // namespace

CoreMessage encodePeerRowsReply(const EdgeRowsAnswer& answer) {
    std::string text;
    // Without a running edge the rows are not looked at, even if some are set.
    if (!answer.edgeRuns) {
        text = kNoEdge;
    } else if (!answer.rows) {
        text = kNoAnswer;
    } else {
        text = kAnswered;
        for (const JsonDocument& row : *answer.rows) {
            // The compact form holds no line break: one escapes inside a string.
            text += '\n';
            text += row.toText();
        }
    }
    return encodeText(CoreMessageType::PeerRowsReply, text);
}

std::optional<EdgeRowsAnswer> decodePeerRowsReply(std::string_view payload) {
    const std::optional<std::string> text = decodeText(payload);
    if (!text) {
        return std::nullopt;
    }
    std::string_view rest = *text;
    const std::size_t firstEnd = rest.find('\n');
    const std::string_view first = rest.substr(0, firstEnd);
    rest = firstEnd == std::string_view::npos ? std::string_view() : rest.substr(firstEnd + 1);
    // These two outcomes must stand alone: "no answer" followed by a line break is refused.
    if (first == kNoEdge || first == kNoAnswer) {
        if (firstEnd != std::string_view::npos) {
            return std::nullopt;
        }
        return EdgeRowsAnswer{.edgeRuns = first == kNoAnswer, .rows = std::nullopt};
    }
    if (first != kAnswered) {
        return std::nullopt;
    }
    EdgeRowsAnswer answer{.edgeRuns = true, .rows = std::vector<JsonDocument>()};
    // firstEnd does not change, so this works as an if, and the loop ends by the break or a
    // return. A bare "answered" skips it and gives an empty list, not a missing one.
    while (firstEnd != std::string_view::npos) {
        const std::size_t end = rest.find('\n');
        JsonDocument row;
        // Valid JSON is not enough: a row such as 5 or [1] parses but is no object. One bad row
        // refuses the whole answer.
        if (!row.parse(rest.substr(0, end)) || !row.toText().starts_with('{')) {
            return std::nullopt;
        }
        answer.rows->push_back(std::move(row));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return answer;
}

}  // namespace vextral
