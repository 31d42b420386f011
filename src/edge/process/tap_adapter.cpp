#include "edge/process/tap_adapter.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/machine_facts.h"
#include "edge/companions/companions.h"
#include "edge/process/console_process.h"
#include "edge/process/startup_texts.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "text/gbk.h"
#include "text/regex_object.h"
#include "text/text_search.h"

namespace vextral {
namespace {

// SW_HIDE: the edge's console window is never shown.
constexpr int kHiddenWindow = 0;

std::string pathText(const std::wstring& path) {
    return utf16ToGbk(std::u16string(path.begin(), path.end()));
}

}  // namespace

bool isTapAdapterInstalled(const MachineFacts& machine) {
    for (const std::string& description : machine.adapterDescriptions()) {
        if (containsIgnoringCase(description, kTapAdapterMark)) {
            return true;
        }
    }
    return false;
}

bool helpListsNoTapAdapter(std::string_view help) {
    if (!containsIgnoringCase(help, kEdgeHelpEndMark) ||
        !containsIgnoringCase(help, kTapAdapterSectionHeader)) {
        return false;
    }
    RegexObject guid;
    guid.search(kAdapterGuidPattern, help);
    return guid.matchCount() == 0;
}

bool isTapAdapterUnavailable(Companions& companions, ConsoleProcess& console,
                             const std::wstring& tempDir) {
    const CompanionRun run =
        companions.runVerified(Companion::Edge, [&](const std::wstring& edgePath) {
            return console.start(companionCommandLine(edgePath, L"--help"), tempDir, kHiddenWindow);
        });
    if (run != CompanionRun::Started) {
        return false;
    }
    const std::shared_ptr<ConsoleChild> helpRun = console.currentChild();
    if (!helpRun) {
        return false;
    }
    // The help is read until its last line, also when the edge has already ended: what it
    // wrote stays in the pipe, and a quick edge often ends before the first read. A read
    // comes back empty once the edge has ended and its output is drained, or once the time
    // for the whole help has passed: an edge that hangs without writing holds nobody.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kEdgeHelpReadLimitMs);
    std::string help;
    for (int read = 0; read < kEdgeHelpReads; ++read) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const std::string piece =
            helpRun->readOutputWithin(kEdgeHelpPieceBytes, static_cast<int>(left.count()));
        if (piece.empty()) {
            break;
        }
        help += piece;
        if (containsIgnoringCase(help, kEdgeHelpEndMark)) {
            break;
        }
    }
    // The help run bears the edge's name and path until it has gone: waited for here, it stays
    // covered by the caller's helpRunActive, and the status watch never adopts it.
    if (!helpRun->waitForEnd(kEdgeHelpEndWaitMs)) {
        helpRun->terminate();
        helpRun->waitForEnd(kEdgeHelpEndWaitMs);
    }
    return helpListsNoTapAdapter(help);
}

bool ensureTapDriver(const TapDriverServices& services) {
    if (isTapAdapterInstalled(services.machine)) {
        return true;
    }
    Companions& companions = services.companions;
    MainWindowPort& window = services.window;
    if (!companions.write(Companion::TapInstaller)) {
        return false;
    }
    window.setText(Control::MainWindow, texts::kInstallingTap);
    if (companions.runHiddenAndWait(Companion::TapInstaller, L"/S") == CompanionRun::NotInPlace) {
        window.setText(Control::MainWindow, texts::kProductName);
        return false;
    }
    if (isTapAdapterInstalled(services.machine)) {
        window.showNotice(texts::kTapInstalled);
        companions.remove(Companion::TapInstaller);
    } else {
        // Left for the user to run by hand; written again in case the installer took it away.
        companions.write(Companion::TapInstaller);
        window.showNotice(std::string(texts::kTapInstallFailed) +
                          pathText(companions.path(Companion::TapInstaller)));
    }
    window.setText(Control::MainWindow, texts::kProductName);
    return true;
}

}  // namespace vextral
