#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vextral {

struct AppState;

// The programs the launcher carries inside itself and runs from the temporary directory. The
// command shell is run by the edge, as its COMSPEC.
enum class Companion { Edge, SignalTool, TapInstaller, CommandShell };

// How a run of a companion went.
enum class CompanionRun {
    Started,     // the file held the carried program and the process was created
    NotStarted,  // no file of that name, or the process could not be created
    NotInPlace,  // the file held other bytes and could not be replaced: nothing ran
};

// The companion files in the temporary directory, under the names AppState gives them.
//
// The temporary directory is writable by every program the user runs, while the launcher runs
// its companions with administrator rights. So a companion is never run from its file as found:
// runVerified compares the file with the carried program first, replaces it when it differs, and
// keeps it open, so that nobody can change, replace or delete it, until the process has been
// created. A file that is missing is not written by a run: companions are written only by
// write and writeIfMissing, at the launcher's fixed times.
class Companions {
  public:
    virtual ~Companions() = default;

    // Full path of the companion's file.
    virtual std::wstring path(Companion companion) const = 0;

    // Writes the carried program to its file, replacing any file there. False when it cannot.
    virtual bool write(Companion companion) = 0;
    // Writes it only when no file of that name exists. False when it should and cannot.
    virtual bool writeIfMissing(Companion companion) = 0;
    // Deletes the file. False when it cannot (also when there is none).
    virtual bool remove(Companion companion) = 0;

    // The one way to run a companion: verifies its file as the class describes, then calls
    // `start` with the file's path while the file is held; `start` creates the process and
    // returns whether it did. `start` is not called when the file is missing or not in place.
    virtual CompanionRun runVerified(
        Companion companion, const std::function<bool(const std::wstring& path)>& start) = 0;

    // runVerified for a program the launcher waits for: starts the quoted path, a space and
    // `arguments` with a hidden window, inheriting no handle, and returns when it has ended.
    virtual CompanionRun runHiddenAndWait(Companion companion, std::wstring_view arguments) = 0;
};

// The command line of a companion run: the path in double quotes, then a space and the
// arguments when there are any.
std::wstring companionCommandLine(const std::wstring& path, std::wstring_view arguments);

// The companion files named by the paths of `app` (which must outlive the object), with the
// programs carried in this executable's resources. One lives in AppState. Windows build only.
std::shared_ptr<Companions> makeCompanions(const AppState& app);

}  // namespace vextral
