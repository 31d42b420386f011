#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/json_document.h"

namespace vextral {

// How a management request ended.
enum class ManagementOutcome {
    Answered,        // "begin", the rows, "end"
    NotSent,         // the request could not go out (too long a line, no socket)
    NotListening,    // nothing listens on the port: the system refused the datagram
    NoAnswer,        // nothing came back within the time limit
    CutShort,        // the reply began, but its "end" did not come within the time limit
    NotJson,         // only text that is no JSON object of the request came back
    BadAuth,         // "error" "badauth": the password was refused
    UnknownCommand,  // "error" "unknowncmd"
    OtherError,      // another "error"
};

// A reply of the edge's management port.
struct ManagementReply {
    ManagementOutcome outcome = ManagementOutcome::NoAnswer;
    std::string error;               // the "error" member of an error reply (GBK)
    std::vector<JsonDocument> rows;  // each row object, in arrival order (GBK texts)
    bool rowsCapped = false;         // rows past the limits were left out

    bool answered() const { return outcome == ManagementOutcome::Answered; }
};

// Collects the reply to one request from the datagrams that arrive: each datagram that is one
// whole JSON object whose "_tag" is the request's counts ("begin", "row", "end" or "error");
// every other datagram (another request's tag, the edge's human-readable text, a part of an
// object) is passed over. Rows are kept up to kListEntryLimit and kRowBytesLimit bytes of row
// datagrams; later rows are counted out, and the reply still ends at its "end".
class ManagementReplyCollector {
  public:
    static constexpr std::size_t kRowBytesLimit = 2 * 1024 * 1024;

    explicit ManagementReplyCollector(std::string tag) : tag_(std::move(tag)) {}

    // One datagram as it arrived (UTF-8).
    void take(std::string_view datagram);
    // An "end" or an "error" has come.
    bool complete() const { return complete_; }
    // The reply: what came, or what the lack of an end means once the time is up.
    ManagementReply finish() &&;

  private:
    std::string tag_;
    ManagementReply reply_;
    bool complete_ = false;
    bool begun_ = false;        // a datagram of the tag has come
    bool foreignText_ = false;  // a datagram that is no JSON object has come
    std::size_t rowBytes_ = 0;
};

}  // namespace vextral
