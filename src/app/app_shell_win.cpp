#include "app/app_shell_win.h"

#include <future>

#include "app/admin_check_win.h"
#include "app/command_line.h"
#include "app/exit_program.h"
#include "app/extra_options_editor_win.h"
#include "app/older_copies_win.h"
#include "app/startup.h"
#include "core/held_process_win.h"
#include "core/machine_facts.h"
#include "core/process_list.h"
#include "core/system_paths_win.h"
#include "core/wait_pumping_win.h"
#include "core/worker_thread.h"
#include "edge/companions/companion_folder_win.h"
#include "edge/companions/companions.h"
#include "edge/extra_params.h"
#include "edge/process/console_process.h"
#include "edge/process/tap_adapter.h"
#include "edge/stop_sequence.h"
#include "http/winhttp_api_client.h"
#include "http/winhttp_request_client.h"
#include "main_window/autostart.h"
#include "main_window/main_menu_win.h"
#include "main_window/run_key_autostart_entry.h"
#include "main_window/run_value_migration.h"
#include "main_window/task_autostart_entry.h"
#include "main_window_port/main_window_texts.h"
#include "peers/icmp_echo_win.h"
#include "peers/last_seen.h"
#include "peers/latency_probe.h"
#include "peers/peer_list.h"
#include "run_core/edge_jobs_win.h"
#include "run_core/run_core_service_win.h"
#include "run_core/service_process_id_win.h"
#include "servers/server_list.h"
#include "text/system_code_page.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "update/version_texts.h"
#include "window_kit/message_box_win.h"

namespace vextral {
namespace {

constexpr int kAutoModeWaitMs = 200;

}  // namespace

AppShell::AppShell()
    : window_(app_, settings_),
      customServers_(settings_, [this] { startServerListLoad(); }),
      extraParams_(app_, [this] { saveExtraParams(); }),
      log_(app_),
      peers_([this] { probeLatency(); }),
      jobs_(app_, window_, settings_) {
    app_.tray = std::make_shared<TrayIcon>();
    app_.console = makeConsoleProcess();
    app_.companions = makeCompanions(app_);
}

int AppShell::run() {
    // Installed, the service holds the run and the window only shows it; without a reachable
    // service the program runs the core itself, elevated, as a portable program. The service is
    // reached while the window is made: both take their while at start-up.
    std::future<std::unique_ptr<CoreLink>> reaching =
        std::async(std::launch::async, [this] { return CoreLink::reachService(app_, window_); });
    if (!window_.create()) {
        return 1;
    }
    core_ = reaching.get();
    if (core_) {
        settings_.useCore([this](const std::vector<CoreMessage>& questions) {
            return core_->askSettings(questions);
        });
    } else if (serviceProcessId(kCoreServiceName) != 0) {
        // The service runs but does not answer (all its places taken): a second core here would
        // fight it for the edge.
        messageBox(nullptr, kCoreUnreachableText, MB_OK | MB_ICONEXCLAMATION);
        releaseAppState(app_);
        return 0;
    }
    window_.hooks.menuCommand = [this](unsigned command) {
        runMenuCommand(
            command, window_, [this] { exitProgram(); }, core_ ? &userAutostart_ : nullptr);
        if (core_ && command == menu::kAutostart) {
            // Installed, the service connects at boot by itself; the window comes at logon.
            const bool on = window_.text(Control::开机自启) == kAutostartCaptionOn;
            settings_.writeSetting(kConnectAtBootSetting.name, on ? "yes" : "no");
        }
    };
    window_.hooks.resetRequested = [this] {
        resetSettingsAndRestart(window_, app_, settings_, [this] { exitProgram(); });
    };
    window_.hooks.customServersClicked = [this] { window_.toggleSideWindow(customServers_); };
    window_.closeOnMinimize(customServers_);
    window_.hooks.statusClicked = [this] { window_.toggleSideWindow(log_); };
    window_.closeOnMinimize(log_);
    window_.hooks.peersClicked = [this] { showPeerList(); };
    window_.closeOnMinimize(peers_);
    window_.hooks.reloadServersClicked = [this] { startServerListLoad(); };
    window_.hooks.versionClicked = [this] { startVersionCheck(VersionCheckMode::Asked); };
    window_.hooks.startRequested = [this](bool running) {
        if (running) {
            stopRun();
        } else if (app_.startupDone.load()) {
            startConnect();
        } else {
            connectOnceStartupIsDone();
        }
    };
    window_.hooks.statusTick = [this] {
        // Installed, the service watches the edge and tells the window what changes.
        if (!core_) {
            jobs_.statusTick();
        }
    };
    window_.hooks.resumedFromSleep = [this] { app_.connectionPoll.pollNow(); };
    window_.hooks.sessionEnding = [this] {
        if (!core_) {
            stopEdgeAtSessionEnd(app_, jobs_.askEdge());
        }
    };
    window_.hooks.extraParamsClicked = [this] {
        // The extra options may hold the VPN key: only an elevated window reads and sets them.
        // This one starts an elevated copy for them alone, and UAC asks the user once.
        if (core_ && !isNtAdmin()) {
            if (!startElevatedCopy(kExtraOptionsSwitch)) {
                window_.recordTipPoint();
                window_.showTip(texts::kNotAdministrator, true);
            }
            return;
        }
        window_.toggleSideWindow(extraParams_);
    };
    if (!onMainWindowCreated()) {
        releaseAppState(app_);
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    releaseAppState(app_);
    return static_cast<int>(message.wParam);
}

bool AppShell::onMainWindowCreated() {
    if (!core_ && !isNtAdmin()) {
        // Portable, the program runs the core itself and needs administrator rights: it asks for
        // them once, with UAC's prompt, and the elevated copy carries on.
        if (!restartElevated()) {
            messageBox(nullptr, texts::kNotAdministrator, MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }
    // Installed, the form's settings come from the core: its answers must be heard from now on.
    if (core_ && !core_->startListening()) {
        return false;
    }
    app_.commandLineArgs = currentCommandLineArguments();
    const bool autoMode = !app_.commandLineArgs.empty();
    // The form holds the user's settings before anyone can type into it or press start.
    restoreSettingsIntoForm(app_, window_, settings_);
    if (!autoMode) {
        // The window shows first: what follows loads the shell and touches the disk, and none of
        // it is needed to show the form. Messages wait until the message loop runs.
        ShowWindow(window_.handle(), SW_SHOWNORMAL);
        UpdateWindow(window_.handle());
    }
    if (!core_) {
        // The companions live and run in a folder only administrators can write, never in the
        // user's temporary directory.
        const std::optional<std::wstring> programData = programDataFolder();
        const std::optional<std::wstring> companionFolder =
            programData ? prepareCompanionFolder(*programData) : std::nullopt;
        if (!companionFolder) {
            messageBox(nullptr, texts::kNoCompanionFolder, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        app_.setTempDir(*companionFolder);
    }
    app_.startupJobsDone = 0;
    app_.minimizeNoticeCount = 0;
    if (autoMode) {
        window_.addTrayIcon();  // before hiding: the minimise notice needs the icon
    } else {
        window_.addTrayIconSoon();  // the window shows first, without waiting for the shell
    }
    startBackgroundJobs();

    if (autoMode) {
        // Auto mode: start hidden in the notification area and connect once start-up and the
        // server list are done.
        ShowWindow(window_.handle(), SW_SHOWMINNOACTIVE);
        window_.pollUntil(kAutoModeWaitMs, [this] {
            if (app_.startupJobsDone.load() < 2 || !app_.startupDone.load()) {
                return false;
            }
            startConnect();
            return true;
        });
    }
    return true;
}

void AppShell::startBackgroundJobs() {
    startWorker([this] {
        TaskAutostartEntry autostart;
        StartupServices services{
            window_,
            settings_,
            [this, &autostart] {
                if (core_) {
                    return readAutostartState(userAutostart_);
                }
                // The Run value of older versions never started the elevated
                // launcher with UAC on: the logon task replaces it.
                RunKeyAutostartEntry oldRunValue;
                migrateRunValue(oldRunValue, autostart, ownExecutablePath());
                // A task that would run a replaceable program elevated goes.
                if (const std::string notice =
                        dropUnsafeAutostart(autostart, &administratorsOnlyProgram);
                    !notice.empty()) {
                    window_.showNotice(notice);
                }
                return readAutostartState(autostart);
            },
            [] { endOlderCopies(); },
            [this]() -> std::shared_ptr<HeldProcess> {
                // Installed, the service adopts an edge left running.
                return core_ ? nullptr : findRunningProgram(app_.edgePath);
            },
            [this] { return core_ ? std::string_view() : prepareCompanions(); },
            [this](std::string_view message) { endLauncher(message); }};
        runStartup(app_, services);
    });
    startServerListLoad();
    startVersionCheck(VersionCheckMode::Silent);
}

void AppShell::startServerListLoad() {
    startWorker([this] {
        WinHttpApiClient web;
        loadServerList(app_, {window_, settings_, web});
    });
}

void AppShell::startVersionCheck(VersionCheckMode mode) {
    startWorker([this, mode] {
        WinHttpRequestClient web;
        checkVersion(app_,
                     {window_, web,
                      [this](std::string_view question) {
                          return window_.showMessageBox(texts::kUpdateTitle, question,
                                                        MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
                      },
                      [this](std::string_view url) { window_.openWebPage(url); }},
                     mode);
    });
}

void AppShell::connectOnceStartupIsDone() {
    // Until start-up has put the settings into the form (the address mode among them) and
    // written the companions, a connect would judge a form that is not yet the user's. The click
    // is kept: 开始按钮 stays disabled and 加载图标 turns until the connect starts.
    window_.showBusy(true);
    window_.pollUntil(kAutoModeWaitMs, [this] {
        if (!app_.startupDone.load()) {
            return false;
        }
        window_.showBusy(false);
        startConnect();
        return true;
    });
}

void AppShell::startConnect() {
    if (!core_) {
        jobs_.startConnectRequest();
        return;
    }
    // The service checks the form's values as a connect here would, and answers with its state
    // or a refusal; until then nothing else may be pressed.
    window_.setEnabled(Control::开始按钮, false);
    const ConnectOrder order{app_.selectedServer.get(), window_.text(Control::组名称),
                             window_.isChecked(Control::DHCP选择框), window_.text(Control::虚拟IP),
                             window_.isChecked(Control::强制中转)};
    if (!core_->connect(order)) {
        window_.setEnabled(Control::开始按钮, true);
    }
}

void AppShell::stopRun() {
    if (!core_) {
        jobs_.startStopSequence(StopPurpose::Stop, app_.edgeRuns.currentNumber());
        return;
    }
    window_.setEnabled(Control::开始按钮, false);
    if (!core_->stop()) {
        window_.setEnabled(Control::开始按钮, true);
    }
}

void AppShell::saveExtraParams() {
    window_.recordTipPoint();
    if (core_) {
        // Only an elevated caller may set them (they may hold the VPN key): the service refuses
        // anyone else with a tip.
        core_->restartWithOptions(extraParams_.boxText());
        extraParams_.destroy();
        return;
    }
    vextral::saveExtraParams(
        app_,
        {window_, settings_, [this] { return extraParams_.boxText(); },
         [this](std::string_view text) { extraParams_.setBoxText(text); },
         [this] { extraParams_.destroy(); },
         [this](std::string_view text) {
             messageBox(extraParams_.handle(), text, MB_OK | MB_ICONEXCLAMATION);
         },
         [this](std::uint64_t runNumber) {
             jobs_.startStopSequence(StopPurpose::Restart, runNumber);
         },
         [this] { jobs_.startConnectRequest(); }, [this] { return app_.edgeRuns.currentRuns(); },
         [](int milliseconds) { return waitPumping(milliseconds); }});
}

void AppShell::showPeerList() {
    vextral::showPeerList(
        app_, {window_, [this] { return peers_.handle() != nullptr; }, [this] { peers_.destroy(); },
               [this](std::string groupName) { return startPeerQuery(std::move(groupName)); },
               [this](std::string groupName) { return startEdgePeerQuery(std::move(groupName)); },
               [this] { return core_ ? core_->state().running : app_.edgeRuns.currentRuns(); }});
}

bool AppShell::startPeerQuery(std::string groupName) {
    return startWorker([this, groupName = std::move(groupName)] {
        WinHttpRequestClient web;
        queryPeers(app_, {window_, web, systemLocalTime(), showPeerWindow()}, groupName);
    });
}

bool AppShell::startEdgePeerQuery(std::string groupName) {
    return startWorker([this, groupName = std::move(groupName)] {
        const auto edgeRows = [this] {
            // Installed, the service runs the edge and asks it.
            return core_ ? core_->peerRows() : askRunningEdgeRows(app_, jobs_.askEdge());
        };
        queryEdgePeers(app_, {window_, edgeRows, systemLocalTime(), showPeerWindow()}, groupName);
    });
}

ShowPeerWindow AppShell::showPeerWindow() {
    return [this](std::string_view group, const std::vector<PeerRow>& rows, bool fromEdge) {
        window_.onUiThread([&] { openPeerWindow(group, rows, fromEdge); });
    };
}

void AppShell::openPeerWindow(std::string_view groupName, const std::vector<PeerRow>& rows,
                              bool fromEdge) {
    peers_.showReply(
        window_.handle(), [this] { window_.toggleSideWindow(peers_); }, groupName, rows, fromEdge);
}

void AppShell::probeLatency() {
    window_.recordTipPoint();
    vextral::probeLatency(window_, peers_.selectedAddress(), [this](std::string address) {
        startWorker([this, address = std::move(address)] {
            measureLatency(window_, address, [](std::string_view host, int timeoutMs) {
                return pingOnce(host, timeoutMs);
            });
        });
    });
}

std::string_view AppShell::prepareCompanions() {
    return jobs_.prepareCompanions();
}

void AppShell::endLauncher(std::string_view message) {
    messageBox(nullptr, message, MB_OK | MB_ICONEXCLAMATION);
    // The message loop ends, AppState is released (the tray icon goes) and the process ends
    // with exit code 0; this worker is ended with it.
    window_.onUiThread([] { PostQuitMessage(0); });
}

void AppShell::exitProgram() {
    vextral::exitProgram({
        .edgeRunning =
            [this] { return core_ ? core_->state().running : app_.edgeRuns.currentRuns(); },
        .confirmLeavingEdgeRunning =
            [] {
                return messageBox(nullptr, texts::kExitWhileRunning,
                                  MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
            },
        .removeTrayIcon =
            [this] {
                if (app_.tray) {
                    app_.tray->removeIcon();
                }
            },
        .endProcess = [] { terminateProcess(0); },
    });
}

void runLauncher() {
    // Never destroyed: see AppShell.
    auto* shell = new AppShell();
    const int exitCode = shell->run();
    // Ends every thread first and runs no destructors of this program's objects.
    ExitProcess(static_cast<UINT>(exitCode));
}

void releaseAppState(AppState& app) {
    // Only the UI thread uses the tray icon, so it can go here; its destructor removes the icon.
    app.tray.reset();
}

}  // namespace vextral
