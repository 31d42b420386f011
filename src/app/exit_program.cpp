/*
 * Leaves in a fixed order: the icon goes first, as nothing runs after endProcess.
 */
#include "app/exit_program.h"

namespace vextral {

void exitProgram(const ExitServices& services) {
    if (services.edgeRunning() && !services.confirmLeavingEdgeRunning()) {
        return;
    }
    services.removeTrayIcon();
    services.endProcess();
}

}  // namespace vextral
