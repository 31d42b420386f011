#pragma once

namespace vextral {

// Whether the program runs with administrator rights: the process token (or the thread's
// impersonation token) holds the Administrators group (BUILTIN\Administrators) enabled, as
// IsNTAdmin of advpack.dll answers it, without loading that library. False when the check
// itself fails.
bool isNtAdmin();

}  // namespace vextral
