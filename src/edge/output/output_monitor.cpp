#include "edge/output/output_monitor.h"

#include <string>

#include "core/app_state.h"
#include "edge/output/edge_output_lines.h"
#include "edge/process/console_process.h"

namespace vextral {

void monitorOutput(AppState& app, MainWindowPort& window, const EdgeRun& run) {
    if (!run.output) {
        return;  // an adopted edge: its output goes elsewhere
    }
    EdgeOutputLines lines(window);
    // A read waits until the edge writes; it comes back empty only once the output has ended (or
    // the read failed).
    for (std::string piece; !(piece = run.output->readOutput(kOutputReadSize)).empty();) {
        // The edge reads its file of options before it prints anything: the password in it has
        // reached the edge.
        if (run.optionsFile) {
            run.optionsFile->removeNow();
        }
        app.edgeRuns.whileCurrent(run.number,
                                  [&] { app.appendLog(lines.processOutputPiece(piece)); });
    }
    // Its last line is complete.
    app.edgeRuns.whileCurrent(run.number, [&] { app.appendLog(lines.flushCarriedLine()); });
}

}  // namespace vextral
