// The companion files of the Windows build: written from the programs carried in the resources,
// verified and held while a run starts them.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/child_environment.h"
#include "core/hidden_process_win.h"
#include "core/unique_handle_win.h"
#include "edge/companions/companion_payload_win.h"
#include "edge/companions/companions.h"

namespace vextral {
namespace {

// A file found with other bytes is replaced and checked again; one that keeps changing under
// the launcher's hands is given up on.
constexpr int kVerifyAttempts = 3;
constexpr DWORD kChunkBytes = 1 << 16;

bool writeAll(HANDLE file, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunkBytes));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

// Whether the file, read from where its handle stands (its start, freshly opened), holds
// exactly `bytes`: the same size, then the same bytes.
bool holdsExactly(HANDLE file, std::span<const unsigned char> bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(bytes.size())) {
        return false;
    }
    std::vector<unsigned char> buffer(kChunkBytes);
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), kChunkBytes, &read, nullptr) || read == 0 ||
            read > bytes.size() - offset ||
            std::memcmp(buffer.data(), bytes.data() + offset, read) != 0) {
            return false;
        }
        offset += read;
    }
    return true;
}

// Writes `payload` into a file created with `disposition`. A file left half written would be
// no program: it is deleted again.
bool writeFile(const std::wstring& path, std::span<const unsigned char> payload,
               DWORD disposition) {
    if (payload.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    UniqueHandle owner(file);
    if (writeAll(file, payload)) {
        return true;
    }
    owner.reset();
    DeleteFileW(path.c_str());
    return false;
}

struct HeldFile {
    UniqueHandle handle;
    DWORD error = ERROR_SUCCESS;  // why it could not be opened
};

// Opens the file for reading, letting others only read it while the handle is open: nobody can
// write it, replace it or delete it meanwhile, while the system can still start it as a program.
HeldFile openHeld(const std::wstring& path) {
    HeldFile held;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        held.error = GetLastError();
    } else {
        held.handle.reset(file);
    }
    return held;
}

class WinCompanions final : public Companions {
  public:
    explicit WinCompanions(const AppState& app) : app_(app) {}

    std::wstring path(Companion companion) const override {
        switch (companion) {
            case Companion::Edge:
                return app_.edgePath;
            case Companion::SignalTool:
                return app_.signalPath;
            case Companion::TapInstaller:
                return app_.tapInstallerPath;
            case Companion::CommandShell:
                return app_.commandShellPath;
        }
        return std::wstring();
    }

    bool write(Companion companion) override {
        return writeFile(path(companion), companionPayload(companion), CREATE_ALWAYS);
    }

    bool writeIfMissing(Companion companion) override {
        if (writeFile(path(companion), companionPayload(companion), CREATE_NEW)) {
            return true;
        }
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    }

    bool remove(Companion companion) override {
        return DeleteFileW(path(companion).c_str()) != FALSE;
    }

    CompanionRun runVerified(Companion companion,
                             const std::function<bool(const std::wstring&)>& start) override {
        const std::wstring file = path(companion);
        const std::span<const unsigned char> payload = companionPayload(companion);
        for (int attempt = 0; attempt < kVerifyAttempts; ++attempt) {
            HeldFile held = openHeld(file);
            if (!held.handle &&
                (held.error == ERROR_FILE_NOT_FOUND || held.error == ERROR_PATH_NOT_FOUND)) {
                return CompanionRun::NotStarted;
            }
            if (held.handle && !payload.empty() && holdsExactly(held.handle.get(), payload)) {
                return start(file) ? CompanionRun::Started : CompanionRun::NotStarted;
            }
            // Other bytes, or a file someone else keeps open for writing: replace it (which
            // fails while they hold it) and look again.
            held.handle.reset();
            if (!write(companion)) {
                return CompanionRun::NotInPlace;
            }
        }
        return CompanionRun::NotInPlace;
    }

    CompanionRun runHiddenAndWait(Companion companion, std::wstring_view arguments) override {
        UniqueHandle process;
        const CompanionRun run = runVerified(companion, [&](const std::wstring& file) {
            // It runs in the companions' folder, which is also its TEMP: whatever it unpacks or
            // loads from beside itself lies where only administrators can write. Without that
            // folder it does not run at all (see isFullFolderPath).
            if (!isFullFolderPath(app_.tempDir)) {
                return false;
            }
            process = startHiddenProcess(
                companionCommandLine(file, arguments),
                {.program = file, .workingDirectory = app_.tempDir, .tempDirectory = app_.tempDir});
            return process != nullptr;
        });
        // The file is let go once the process exists; the wait runs without holding it, and ends
        // the program when it does not end in time.
        if (process) {
            waitOrTerminate(process.get());
        }
        return run;
    }

  private:
    const AppState& app_;
};

}  // namespace

std::shared_ptr<Companions> makeCompanions(const AppState& app) {
    return std::make_shared<WinCompanions>(app);
}

}  // namespace vextral
