#pragma once

#include <windows.h>

#include <optional>

#include "run_core/caller_rights.h"

namespace vextral {

// Who is at the client end of a connected server instance of a pipe: the groups and elevation of
// the token the client opened the pipe with, and the local groups its user belongs to now.
// Windows lets the server see the client's token only once something has been read from the pipe.
// Nothing when the token cannot be read. The calling thread is itself again when this returns.
std::optional<CallerIdentity> readPipeCallerIdentity(HANDLE pipe);

}  // namespace vextral
