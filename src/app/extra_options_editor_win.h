#pragma once

namespace vextral {

// The switch that starts the program as the extra options' own window.
inline constexpr wchar_t kExtraOptionsSwitch[] = L"--extra-options";

// The extra options' window on its own, in an elevated copy of the program. Installed, the
// user's window runs unelevated and never holds the options (they may hold the VPN key): a press
// on its extra options starts this copy, with UAC's prompt. It shows the stored options with the
// key masked; a save hands them to the service, which stores them and restarts a run with them.
// The copy ends with its window. Gives the exit code: 0 once saved or closed, 1 when it is not
// elevated or cannot reach the service (a message box says which).
int runExtraOptionsEditor();

}  // namespace vextral
