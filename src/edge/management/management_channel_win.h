#pragma once

#include <cstdint>
#include <memory>

#include "edge/management/management_client.h"

namespace vextral {

// A UDP channel to 127.0.0.1:port (never another host), for one request within `timeLimitMs`;
// null when no socket can be made.
std::unique_ptr<ManagementChannel> openManagementChannel(std::uint16_t port, int timeLimitMs);

}  // namespace vextral
