#include "app/app_shell_win.h"

#include "app/admin_check_win.h"
#include "app/command_line.h"
#include "app/exit_program.h"
#include "app/startup.h"
#include "app/temp_directory_win.h"
#include "core/process_list.h"
#include "core/worker_thread.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "ui/autostart.h"
#include "ui/main_menu_win.h"
#include "ui/main_window_texts.h"
#include "ui/message_box_win.h"
#include "ui/run_key_autostart_entry.h"

namespace vextral {
namespace {

constexpr int kAutoModeWaitMs = 200;

}  // namespace

AppShell::AppShell() : window_(app_, settings_) {
    app_.tray = std::make_shared<TrayIcon>();
    // The edge subsystem creates app_.console here.
}

int AppShell::run() {
    if (!window_.create()) {
        return 1;
    }
    window_.hooks.menuCommand = [this](unsigned command) {
        runMenuCommand(command, window_, [this] { exitProgram(); });
    };
    window_.hooks.resetRequested = [this] { resetSettingsAndRestart(window_, app_, settings_); };
    if (!onMainWindowCreated()) {
        releaseAppState(app_);
        return 0;
    }
    if (app_.commandLineArgs.empty()) {
        ShowWindow(window_.handle(), SW_SHOWNORMAL);
        UpdateWindow(window_.handle());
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
    if (!isNtAdmin()) {
        messageBox(nullptr, texts::kNotAdministrator, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::optional<std::wstring> tempDir = temporaryDirectory();
    if (!tempDir) {
        messageBox(nullptr, texts::kNoTemporaryDirectory, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    app_.setTempDir(*tempDir);
    app_.startupJobsDone = 0;
    app_.minimizeNoticeCount = 0;
    app_.commandLineArgs = currentCommandLineArguments();
    const bool autoMode = !app_.commandLineArgs.empty();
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
            if (app_.startupJobsDone.load() < 2) {
                return false;
            }
            // The edge subsystem starts its connect request here.
            return true;
        });
    }
    return true;
}

void AppShell::startBackgroundJobs() {
    startWorker([this] {
        RunKeyAutostartEntry autostart;
        StartupServices services{window_, settings_,
                                 [&autostart] { return readAutostartState(autostart); },
                                 [] { terminateOtherInstances(); },
                                 [](std::string_view name) { return isProcessRunning(name); }};
        runStartup(app_, services);
    });
    // The server-list load and the version check start here, after the start-up job.
}

void AppShell::exitProgram() {
    vextral::exitProgram({
        .edgeRunning = [] { return isProcessRunning(kEdgeFileName); },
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
