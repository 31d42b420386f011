#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "edge/companions/companions.h"

namespace vextral {

// The companion files in memory: what each file holds, whether it can be written, and a record
// of the writes, runs and deletions in the order asked for. A run verifies as the real files do:
// a missing file does not run, other bytes are replaced first, and a file that cannot be written
// does not run.
class MemoryCompanions final : public Companions {
  public:
    enum class Content { Missing, Carried, OtherBytes };
    struct File {
        Content content = Content::Missing;
        bool writable = true;
        // Someone replaces the file right after the launcher wrote it, and keeps it open.
        bool swappedAfterWrite = false;
    };

    std::wstring path(Companion companion) const override {
        return directory + std::wstring(fileName(companion));
    }

    bool write(Companion companion) override {
        events.push_back("write " + name(companion));
        File& file = files[companion];
        if (!file.writable) {
            return false;
        }
        file.content = Content::Carried;
        if (file.swappedAfterWrite) {
            file = {Content::OtherBytes, false, false};
        }
        return true;
    }

    bool writeIfMissing(Companion companion) override {
        return files[companion].content != Content::Missing || write(companion);
    }

    bool remove(Companion companion) override {
        events.push_back("remove " + name(companion));
        File& file = files[companion];
        const bool existed = file.content != Content::Missing;
        file.content = Content::Missing;
        return existed;
    }

    CompanionRun runVerified(Companion companion,
                             const std::function<bool(const std::wstring&)>& start) override {
        File& file = files[companion];
        if (file.content == Content::Missing) {
            return CompanionRun::NotStarted;
        }
        if (file.content == Content::OtherBytes && !write(companion)) {
            return CompanionRun::NotInPlace;
        }
        return start(path(companion)) ? CompanionRun::Started : CompanionRun::NotStarted;
    }

    CompanionRun runHiddenAndWait(Companion companion, std::wstring_view arguments) override {
        return runVerified(companion, [&](const std::wstring& file) {
            const std::wstring commandLine = companionCommandLine(file, arguments);
            events.push_back("run " + std::string(commandLine.begin(), commandLine.end()));
            return whenRun ? whenRun(companion) : true;
        });
    }

    // The temporary directory, ending in a backslash (ASCII: the events show it as is).
    std::wstring directory = L"C:\\Temp\\";
    std::map<Companion, File> files;
    // What a started program does before it ends; whether it could be started.
    std::function<bool(Companion)> whenRun;
    std::vector<std::string> events;

  private:
    static std::wstring_view fileName(Companion companion) {
        switch (companion) {
            case Companion::Edge:
                return L"edge_vextral.exe";
            case Companion::SignalTool:
                return L"signal_vextral.exe";
            case Companion::TapInstaller:
                return L"tap_vextral.exe";
            case Companion::CommandShell:
                return L"cmd_vextral.exe";
        }
        return L"";
    }
    static std::string name(Companion companion) {
        const std::wstring_view file = fileName(companion);
        return std::string(file.begin(), file.end());
    }
};

}  // namespace vextral
