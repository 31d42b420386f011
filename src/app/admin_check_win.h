#pragma once

#include <string>

namespace vextral {

// Whether the program runs with administrator rights: the process token (or the thread's
// impersonation token) holds the Administrators group (BUILTIN\Administrators) enabled, as
// IsNTAdmin of advpack.dll answers it, without loading that library. False when the check
// itself fails.
bool isNtAdmin();

}  // namespace vextral

namespace vextral {

// Starts this program again with the same arguments, elevated (UAC's prompt asks the user).
// True when the elevated copy started; false when the user refused or it could not start.
bool restartElevated();

// Starts a copy of this program with these arguments, elevated, as restartElevated does.
bool startElevatedCopy(const std::wstring& arguments);

}  // namespace vextral
