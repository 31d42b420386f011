#pragma once

namespace vextral {

// The pipe between the window and the run core's service. Windows 10 and later let only
// administrators and SYSTEM create pipes under "ProtectedPrefix\Administrators", so a user's
// program cannot take the name before the service starts. Older Windows and Wine 8 take the same
// name as an ordinary one (Wine 8 creates and opens it like any other): there the service's
// first-instance creation, the pipe's access list and the client's check of the server's process
// id keep a squatter out.
inline constexpr const wchar_t* kCorePipeName =
    L"\\\\.\\pipe\\ProtectedPrefix\\Administrators\\Vextral";

}  // namespace vextral
