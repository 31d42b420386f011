#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vextral {

class MainWindowPort;

// Turns the edge's output, read in pieces, into run-log lines and into what the main window
// shows: the address the supernode assigned (in 虚拟IP while DHCP选择框 is checked) and the
// outcome of the registration (the caption of 运行状态标签).
//
// A read may end inside a line. The unfinished last line is carried over to the next piece, and
// every text is judged on whole lines, so the outcome never depends on where the reads ended. A
// carried line that grows past kLongestCarriedLine is taken as a whole line, so that output
// without line ends is not held forever.
class EdgeOutputLines {
  public:
    static constexpr std::size_t kLongestCarriedLine = 64 * 1024;

    explicit EdgeOutputLines(MainWindowPort& window) : window_(window) {}

    // The log lines (each ending in "\r\n") made from the whole lines that this piece completes.
    std::string processOutputPiece(std::string_view piece);
    // At the end of the output: the log lines made from the unfinished line carried so far.
    std::string flushCarriedLine();

  private:
    struct Outcome;
    std::string processLines(std::string_view lines);
    void judgeLine(std::string_view line, Outcome& outcome) const;

    MainWindowPort& window_;
    std::string carried_;
};

}  // namespace vextral
