#include "app/app_shell_win.h"

#include <thread>

#include "app/admin_check_win.h"
#include "app/command_line.h"
#include "app/process_list.h"
#include "app/startup.h"
#include "app/temp_directory_win.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "ui/autostart.h"
#include "ui/main_menu_win.h"
#include "ui/main_window_texts.h"
#include "ui/run_key_autostart_entry.h"

namespace vextral {
namespace {

constexpr int kAutoModeWaitMs = 200;

bool isProcessRunning(std::string_view imageName) {
    return !listProcessIdsByName(imageName, false).empty();
}

int messageBox(std::string_view text, UINT style) {
    return MessageBoxW(nullptr, toWide(text).c_str(), toWide(texts::kProductName).c_str(), style);
}

}  // namespace

AppShell::AppShell(HINSTANCE instance) : instance_(instance), window_(app_, settings_) {
    app_.tray = std::make_shared<TrayIcon>();
    // The edge subsystem creates app_.console here.
}

AppShell::~AppShell() {
    releaseAppState(app_);
}

int AppShell::run() {
    if (!window_.create(instance_)) {
        return 1;
    }
    window_.hooks.menuCommand = [this](unsigned command) {
        runMenuCommand(command, window_, [this] { exitProgram(); });
    };
    window_.hooks.resetRequested = [this] { resetSettings(window_, app_, settings_); };
    if (!onMainWindowCreated()) {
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
    return static_cast<int>(message.wParam);
}

bool AppShell::onMainWindowCreated() {
    if (!isNtAdmin()) {
        messageBox(texts::kNotAdministrator, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::optional<std::wstring> tempDir = temporaryDirectory();
    if (!tempDir) {
        messageBox(texts::kNoTemporaryDirectory, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    app_.setTempDir(*tempDir);
    app_.startupJobsDone = 0;
    app_.minimizeNoticeCount = 0;
    addTrayIcon(window_, app_, false);
    startBackgroundJobs();

    app_.commandLineArgs = currentCommandLineArguments();
    if (!app_.commandLineArgs.empty()) {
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
    std::thread([this] {
        RunKeyAutostartEntry autostart;
        StartupServices services{window_, settings_,
                                 [&autostart] { return readAutostartState(autostart); },
                                 [] { terminateOtherInstances(); }, &isProcessRunning};
        runStartup(app_, services);
    }).detach();
    // The server-list load and the version check start here, after the start-up job.
}

void AppShell::exitProgram() {
    if (isProcessRunning(kEdgeFileName) &&
        messageBox(texts::kExitWhileRunning, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    if (app_.tray) {
        app_.tray->removeIcon();
    }
    terminateProcess(0);
}

void releaseAppState(AppState& app) {
    app.tray.reset();
    app.console.reset();
    app.serverList.set({});
    app.selectedServer.set({});
    app.extraParams.set({});
    app.peerQueryUrl.set({});
    app.commandLineArgs.clear();
    app.clearLog();
}

}  // namespace vextral
