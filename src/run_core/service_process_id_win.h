#pragma once

#include <windows.h>

namespace vextral {

// The process id of the service `serviceName` while it runs, as the service manager knows it; 0
// when it does not run or cannot be asked.
DWORD serviceProcessId(const wchar_t* serviceName);

}  // namespace vextral
