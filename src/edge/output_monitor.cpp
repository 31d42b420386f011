#include "edge/output_monitor.h"

#include <string>

#include "core/app_state.h"
#include "edge/console_process.h"
#include "edge/edge_output_lines.h"

namespace vextral {

void monitorOutput(AppState& app, const OutputMonitorServices& services) {
    EdgeOutputLines lines(services.window);
    while (services.edgeRunning()) {
        // A read waits until the edge writes; it comes back empty only once the output has
        // ended (or the read failed).
        for (std::string piece; !(piece = services.console.readOutput(kOutputReadSize)).empty();) {
            app.appendLog(lines.processOutputPiece(piece));
        }
        // Its last line is complete.
        app.appendLog(lines.flushCarriedLine());
        services.pause(kOutputIdlePauseMs);
    }
}

}  // namespace vextral
