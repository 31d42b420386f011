#pragma once

#include <string>
#include <string_view>

#include "core/child_environment.h"

namespace vextral {

// The environment block of the system's own variables: those a new session of no particular user
// gets (the machine's variables, the system folders), none of the user's, whose values any
// program of the user may set. Where the system cannot make it, a block of the system folders
// alone (SystemRoot, windir, SystemDrive, Path, ComSpec).
std::wstring systemEnvironmentBlock();

// The block every program the launcher starts runs with: the system's variables, and for a
// companion run in `companionFolder` (empty: a program of the system) its TEMP and TMP there,
// COMSPEC naming the command shell there, and the edge's key when one is given. A build that
// carries the test doubles (the simulation build) also hands on the launcher's VEXTRAL_FAKE_
// switches, which steer those doubles.
std::wstring childEnvironment(std::wstring_view companionFolder, std::wstring_view edgeKey = {});

}  // namespace vextral
