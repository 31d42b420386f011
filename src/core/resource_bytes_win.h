#pragma once

#include <span>

namespace vextral {

// The bytes of an RCDATA resource of this program's executable, valid for the life of the
// process; empty when there is no such resource.
std::span<const unsigned char> rcdataResource(int resourceId);

}  // namespace vextral
