#pragma once

#include <string>

#include "edge/process/console_process.h"
#include "edge/process/tap_adapter.h"

namespace vextral::testing {

// Everything the child of the console runner writes, read in the launcher's pieces until the
// child has ended and its output is drained.
inline std::string readUntilEnd(ConsoleProcess& console) {
    std::string output;
    for (std::string piece = console.readOutput(kEdgeHelpPieceBytes); !piece.empty();
         piece = console.readOutput(kEdgeHelpPieceBytes)) {
        output += piece;
    }
    return output;
}

}  // namespace vextral::testing
