#include "edge/connect_request.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "core/app_state.h"
#include "edge/companions/companions.h"
#include "edge/edge_texts.h"
#include "edge/management/management_request.h"
#include "edge/process/address_checks.h"
#include "edge/process/console_process.h"
#include "edge/process/edge_arguments.h"
#include "edge/process/edge_command_line.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_state.h"
#include "main_window_port/run_status_texts.h"
#include "settings/settings_store.h"
#include "text/gbk.h"
#include "text/regex_object.h"

namespace vextral {
namespace {

// SW_HIDE: the edge's console window is never shown.
constexpr int kHiddenWindow = 0;

// How long a connect waits for an edge it ended to be gone, so that the watch does not adopt it.
constexpr int kEndedEdgeWaitMs = 2000;

void endRequest(MainWindowPort& window) {
    window.showBusy(false);
    window.setEnabled(Control::开始按钮, true);
}

void refuse(MainWindowPort& window, std::string_view message) {
    endRequest(window);
    window.showTip(message, false);
}

void showStartFailed(AppState& app, MainWindowPort& window) {
    setRunState(window, app, false);
    window.setText(Control::运行状态标签, texts::kStatusStartFailed);
}

// A run of ASCII letters, digits and underscores and nothing else, as "(\w+)" finds it.
bool isPlainWord(std::string_view name) {
    RegexObject word;
    word.search("(\\w+)", name);
    return word.matchCount() != 0 && word.groupText(1, 1) == name;
}

std::wstring toWide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// The edge is an ANSI program: the system hands it its command line in the system's code page,
// where a best fit turns characters the code page lacks into look-alikes, a fullwidth quote into
// '"', a yen sign into '\', which then end the quotes around an option and add options of their
// own. So the whole command line, as runVerified's start gets it (the edge's path quoted, then
// the options), must survive that code page exactly, and so must the key, which the edge reads
// from its environment in the same code page (changed, it would not match the other members').
// Without the check no edge starts.
bool survivesSystemCodePage(const ConnectServices& services, const std::wstring& edgePath,
                            const std::u16string& arguments, const std::u16string& key) {
    const std::wstring commandLine = companionCommandLine(edgePath, toWide(arguments.substr(1)));
    return services.survivesSystemCodePage &&
           services.survivesSystemCodePage(
               std::u16string(commandLine.begin(), commandLine.end())) &&
           (key.empty() || services.survivesSystemCodePage(key));
}

}  // namespace

void connectRequest(AppState& app, const ConnectServices& services) {
    MainWindowPort& window = services.window;
    const std::lock_guard lock(app.jobLock);
    if (app.edgeRuns.currentRuns()) {
        // A connect before this one has begun the run that is current now.
        endRequest(window);
        return;
    }

    bool tapAdapterUnavailable = false;
    {
        // The help run bears the edge's name and path: the watch must not take it for an edge.
        app.helpRunActive = true;
        struct HelpRunEnds {
            AppState& app;
            ~HelpRunEnds() { app.helpRunActive = false; }
        } helpRunEnds{app};
        tapAdapterUnavailable = services.isTapAdapterUnavailable();
    }
    if (tapAdapterUnavailable) {
        refuse(window, texts::kTapAdapterBusy);
        return;
    }
    if (app.serverList.get().empty()) {
        refuse(window, texts::kServersNotLoaded);
        return;
    }
    const std::string groupName = window.text(Control::组名称);
    if (groupName.empty()) {
        refuse(window, texts::kGroupNameEmpty);
        return;
    }
    if (!isPlainWord(groupName)) {
        refuse(window, texts::kGroupNameNotAWord);
        return;
    }
    if (!services.companions.writeIfMissing(Companion::Edge)) {
        endRequest(window);
        window.showNotice(texts::kEdgeLoadFailed);
        return;
    }

    EdgeRunOptions options;
    options.server = app.selectedServer.get();
    options.groupName = groupName;
    const std::string address = window.text(Control::虚拟IP);
    if (address.empty() && !window.isChecked(Control::DHCP选择框)) {
        // Set from here, the check mark runs no click handling: "AutoIP" stays as stored.
        window.setChecked(Control::DHCP选择框, true);
        window.setText(Control::虚拟IP, texts::kWaitingForAddress);
    } else if (!window.isChecked(Control::DHCP选择框)) {
        if (!checkAddressForm(address) ||
            conflictsWithLocalAddress(address, services.localAddresses())) {
            refuse(window, texts::kAddressRefused);
            return;
        }
        services.settings.writeSetting(kFixedIpSetting.name, address);
        options.address = address;
    }
    options.relayOnly =
        window.isChecked(Control::强制中转) && services.settings.read(kP2pSetting) == "no";
    options.extraParams = app.extraParams.get();
    // A key goes to the edge through its environment: a command line is readable by every user.
    const EdgeKeySplit keySplit = takeEdgeKey(gbkToUtf16(options.extraParams));
    if (!keySplit.key.empty()) {
        options.extraParams = utf16ToGbk(keySplit.options);
    }
    std::shared_ptr<TemporaryFile> optionsFile;
    if (!managementTarget(options.extraParams).passwordGiven && services.newManagementPassword) {
        options.managementPassword = services.newManagementPassword();
        // The password goes in a file of options: any program can read a command line. Where no
        // such file can be written, it goes on the command line as before.
        if (services.writeOptionsFile) {
            optionsFile = services.writeOptionsFile(
                "--management-password=" + *options.managementPassword + "\n");
        }
        if (optionsFile) {
            options.optionsFile = optionsFile->path();
        }
    }

    const std::u16string arguments = edgeOptions(options);
    if (!survivesSystemCodePage(services, services.companions.path(Companion::Edge), arguments,
                                keySplit.key)) {
        refuse(window, texts::kNotForSystemCodePage);
        return;
    }
    services.settings.writeSetting(kGroupNameSetting.name, groupName);
    if (options.managementPassword) {
        services.settings.writeSetting(kManagementPasswordSetting.name,
                                       *options.managementPassword);
    }
    std::shared_ptr<ConsoleChild> edge;
    services.companions.runVerified(Companion::Edge, [&](const std::wstring& edgePath) {
        // The options begin with their blank; companionCommandLine puts one after the path.
        if (!services.console.start(companionCommandLine(edgePath, toWide(arguments.substr(1))),
                                    app.tempDir, kHiddenWindow, toWide(keySplit.key))) {
            return false;
        }
        edge = services.console.currentChild();
        return edge != nullptr;
    });

    // An edge file that could not be verified was not run: no run begins then.
    if (edge) {
        const std::shared_ptr<const EdgeRun> run = app.edgeRuns.begin(
            edge, edge, options.extraParams, groupName,
            options.managementPassword.value_or(std::string()), std::move(optionsFile));
        // The run log of a run before stays until now, so that an edge that ended by itself
        // can still tell why.
        app.clearLog();
        window.showNotice("");
        window.setTrayImage(TrayImage::Running);
        setRunState(window, app, true);
        window.setText(Control::运行状态标签, texts::kStatusConnecting);
        // Started after the status is set: what the monitor shows comes later and stays.
        bool watchersStarted = !services.startOutputMonitor || services.startOutputMonitor(run);
        if (watchersStarted && services.startConnectionWatch) {
            watchersStarted = services.startConnectionWatch(run);
        }
        if (!watchersStarted) {
            // Its writes stop, then the edge goes, and only then does its run end: a dying edge
            // left without a run would be adopted by the status watch.
            app.edgeRuns.beginStop(run->number);
            edge->terminate();
            edge->waitForEnd(kEndedEdgeWaitMs);
            app.edgeRuns.end(run->number);
            window.setTrayImage(TrayImage::Idle);
            showStartFailed(app, window);
        }
    } else {
        showStartFailed(app, window);
    }
    endRequest(window);
}

}  // namespace vextral
