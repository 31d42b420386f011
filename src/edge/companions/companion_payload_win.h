#pragma once

#include <span>

#include "edge/companions/companions.h"

namespace vextral {

// The companion program carried in this executable's resources; empty when it carries none.
std::span<const unsigned char> companionPayload(Companion companion);

}  // namespace vextral
