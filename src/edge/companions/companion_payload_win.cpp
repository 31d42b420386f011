/*
 * Picks the resource for each companion and returns its bytes as a view, without a copy made here.
 */
#include "edge/companions/companion_payload_win.h"

#include "core/resource_bytes_win.h"
#include "res/resource_ids.h"

namespace vextral {

std::span<const unsigned char> companionPayload(Companion companion) {
    switch (companion) {
        case Companion::Edge:
            return rcdataResource(VEXTRAL_PAYLOAD_EDGE);
        case Companion::SignalTool:
            return rcdataResource(VEXTRAL_PAYLOAD_SIGNAL_TOOL);
        case Companion::TapInstaller:
            return rcdataResource(VEXTRAL_PAYLOAD_TAP_INSTALLER);
        case Companion::CommandShell:
            return rcdataResource(VEXTRAL_PAYLOAD_COMMAND_SHELL);
    }
    // Reached only by a value outside the enumerators; writeFile refuses the empty span before
    // creating a file.
    return {};
}

}  // namespace vextral
