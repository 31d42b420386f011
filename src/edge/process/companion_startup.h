#pragma once

#include <string_view>

#include "edge/process/tap_adapter.h"

namespace vextral {

// The edge subsystem's part of start-up, after the settings are in the form: makes sure a TAP
// adapter exists (installing the driver when none does), then writes the signal tool, replacing
// the file there. The message of a failure that must end the launcher; empty when all went well.
std::string_view prepareCompanionsAtStartup(const TapDriverServices& services);

}  // namespace vextral
