#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vextral {

struct AppState;
class HeldProcess;
class MainWindowPort;
class SettingsStore;

// What the start-up job needs from the system; the Windows build passes the real ones, tests
// fakes.
struct StartupServices {
    MainWindowPort& window;
    SettingsStore& settings;
    std::function<bool()> readAutostartState;
    std::function<void()> terminateOtherInstances;
    // A running edge started from the launcher's own companion file, held; null when none runs.
    std::function<std::shared_ptr<HeldProcess>()> findOwnEdge;
    // The edge subsystem's steps: the TAP driver, then the signal tool. The message of a failure
    // that must end the launcher, or an empty text.
    std::function<std::string_view()> prepareCompanions;
    // Shows the message in a message box and ends the launcher.
    std::function<void(std::string_view message)> endLauncher;
};

// The group name for a first start: "pelladon_" and eight characters of 0-9 and a-z.
std::string generateGroupName();

// Puts the stored settings into the form: extraParams from "Param", the group name, the
// force-relay box and the address mode. On the UI thread, before the window shows: nothing the
// user types or clicks meets a form that is not yet theirs, and nothing they typed is replaced.
void restoreSettingsIntoForm(AppState& app, MainWindowPort& window, const SettingsStore& settings);

// At start-up, when no run is current: an edge left running from the launcher's own companion
// file becomes the current run (output-less, asked with the management password kept for it),
// with the running look and " 后台运行".
void adoptEdgeLeftRunning(AppState& app, const StartupServices& services);

// The start-up job, on its own thread, once the settings are in the form: captions, autostart
// mark, ends older copies, adopts an edge left running, prepares the companions, sets the status
// watch to 1000 ms and counts itself done in startupDone and startupJobsDone. When the companions
// cannot be prepared it ends the launcher instead and goes no further.
void runStartup(AppState& app, const StartupServices& services);

}  // namespace vextral
