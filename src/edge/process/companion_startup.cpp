/*
 * Runs the start-up steps in a fixed order, adapter, signal tool, command shell, and stops at the
 * first failure, so the message names the step that failed.
 */
#include "edge/process/companion_startup.h"

#include "edge/companions/companions.h"
#include "edge/process/startup_texts.h"

namespace vextral {

std::string_view prepareCompanionsAtStartup(const TapDriverServices& services) {
    if (!ensureTapDriver(services)) {
        return texts::kTapLoadFailed;
    }
    if (!services.companions.write(Companion::SignalTool)) {
        return texts::kSignalToolLoadFailed;
    }
    if (!services.companions.write(Companion::CommandShell)) {
        return texts::kCommandShellLoadFailed;
    }
    return {};
}

}  // namespace vextral
