#pragma once

namespace vextral {

// The service's name, as the service manager knows it and as the window looks for it.
inline constexpr const wchar_t* kCoreServiceName = L"Vextral";
// The switch with which the service manager starts vextral.exe as the service.
inline constexpr const wchar_t* kCoreServiceSwitch = L"--service";

// Runs this process as the service "Vextral": the run core behind the pipe, until the service
// manager stops it. False at once when the process was not started by the service manager.
bool runCoreService();

}  // namespace vextral
