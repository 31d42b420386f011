// Start-up's TAP adapter check and driver install against Wine's own adapter list, run by
// run_tap_namespace_tests.sh in a network namespace of its own. There a Linux TAP interface named
// "TAP-Windows0" shows in GetAdaptersInfo with that description; without it the machine has no
// network adapter at all. The script runs one test at a time and sets the interface up between.
//
// The launcher's notices are balloons of the notification area; Wine's shell shows each as a
// tooltip window whose text is the balloon's text.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/machine_facts.h"
#include "e2e/launcher_driver_win.h"
#include "edge/companions/companion_folder_win.h"
#include "edge/companions/companions.h"
#include "edge/process/console_process.h"
#include "edge/process/tap_adapter.h"
#include "main_window/main_menu.h"
#include "support/child_process_win.h"
#include "support/console_output_win.h"
#include "support/environment_setting_win.h"
#include "support/file_hold_win.h"

namespace vextral {
namespace {

namespace fs = std::filesystem;
using testing::FileHold;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;

constexpr int kInstallPatienceMs = 120000;

// The folder the script shares with this program (a Windows path), empty when the script did
// not start it.
std::wstring sharedFolder() {
    return testing::environmentSetting(L"VEXTRAL_TAP_TEST_DIR");
}

// Waits until a balloon with exactly this text shows.
bool waitForNotice(const std::string& text) {
    return waitFor([&] { return balloonShows(text); });
}

std::string utf8(const std::wstring& text) {
    const std::u8string bytes = fs::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

// vextral.exe started with a temporary directory of its own, until its start-up is done. Its
// companions (the TAP installer among them) live in the companion folder, whatever TEMP says.
struct StartedLauncher {
    StartedLauncher() : launcher(L"", temp.path().wstring() + L"\\") {
        window = launcher.window();
        startupDone = waitForSignalTool(kInstallPatienceMs);
    }
    ~StartedLauncher() {
        PostMessageW(window, WM_COMMAND, menu::kExit, 0);
        launcher.waitForEnd(20000);
    }

    ScratchFolder temp{L"tap_startup"};
    std::wstring directory = companionFolder();
    fs::path installer = fs::path(directory) / L"tap_vextral.exe";
    fs::path installerRecord = fs::path(directory) / L"fake_tap_installer_record.txt";
    // Left from an earlier run, they would answer for this one.
    bool cleared = clearEarlierRuns();
    Launcher launcher;
    HWND window = nullptr;
    bool startupDone = false;

  private:
    bool clearEarlierRuns() const {
        for (const fs::path& file :
             {installer, installerRecord, fs::path(directory) / L"signal_vextral.exe"}) {
            DeleteFileW(file.c_str());
        }
        return true;
    }
};

class TapStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        if (sharedFolder().empty()) {
            GTEST_SKIP() << "run by run_tap_namespace_tests.sh, which lays out the adapters";
        }
        ASSERT_FALSE(programPath().empty()) << "usage: e2e_tap_startup_tests <path of vextral.exe>";
    }
};

TEST_F(TapStartup, WithoutAnAdapterTheInstallerRunsSilentlyAndIsNamed) {
    ASSERT_TRUE(systemMachineFacts().adapterDescriptions().empty());

    StartedLauncher started;
    ASSERT_NE(started.window, nullptr);
    ASSERT_TRUE(started.startupDone);

    const std::string record = readShared(started.installerRecord);
    EXPECT_NE(record.find("command line: \"" + utf8(started.directory) + "tap_vextral.exe\" /S"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("mode: silent"), std::string::npos) << record;
    EXPECT_TRUE(fs::exists(started.installer)) << "left for the user to run";
    EXPECT_TRUE(waitForNotice("虚拟网卡安装失败，请手动安装\r\n" + narrow(started.directory) +
                              "tap_vextral.exe"));
    EXPECT_EQ(windowText(started.window), "Vextral");
    EXPECT_TRUE(started.launcher.running());
}

// The fake installer records its run in the shared folder and waits; the script then creates the
// interface, as a real install would, and lets the installer end.
TEST_F(TapStartup, AnAdapterTheInstallerBringsIsAnnouncedAndTheInstallerDeleted) {
    ASSERT_FALSE(isTapAdapterInstalled(systemMachineFacts()));
    const ScopedEnvironment record(L"VEXTRAL_FAKE_TAP_RECORD",
                                   sharedFolder() + L"\\installer_ran.txt");
    const ScopedEnvironment wait(L"VEXTRAL_FAKE_TAP_WAIT_FOR", sharedFolder() + L"\\adapter_ready");

    StartedLauncher started;
    ASSERT_NE(started.window, nullptr);
    ASSERT_TRUE(started.startupDone);

    EXPECT_TRUE(waitForNotice("虚拟网卡安装完成"));
    EXPECT_FALSE(fs::exists(started.installer));
    EXPECT_TRUE(isTapAdapterInstalled(systemMachineFacts()));
    EXPECT_EQ(windowText(started.window), "Vextral");
}

// The adapter's name in the system's list: a GUID in braces.
std::string adapterName(const std::string& description) {
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
    std::vector<unsigned char> buffer(size + 1);
    auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (size == 0 || GetAdaptersInfo(adapter, &size) != ERROR_SUCCESS) {
        return {};
    }
    for (; adapter != nullptr; adapter = adapter->Next) {
        if (description == adapter->Description) {
            return adapter->AdapterName;
        }
    }
    return {};
}

TEST_F(TapStartup, WithAnAdapterNoInstallerRunsAndTheEdgeListsIt) {
    EXPECT_EQ(systemMachineFacts().adapterDescriptions(), std::vector<std::string>{"TAP-Windows0"});
    EXPECT_TRUE(isTapAdapterInstalled(systemMachineFacts()));

    // The carried edge lists the adapter by its GUID: it is not unavailable.
    ScratchFolder temp{L"tap_edge"};
    AppState app;
    app.setTempDir(temp.path().wstring());
    const std::shared_ptr<Companions> companions = makeCompanions(app);
    const std::shared_ptr<ConsoleProcess> console = makeConsoleProcess();
    ASSERT_TRUE(companions->writeIfMissing(Companion::Edge));
    EXPECT_FALSE(isTapAdapterUnavailable(*companions, *console, app.tempDir));
    const std::string guid = adapterName("TAP-Windows0");
    ASSERT_EQ(guid.size(), 38u) << guid;
    ASSERT_EQ(companions->runVerified(Companion::Edge,
                                      [&](const std::wstring& path) {
                                          return console->start(
                                              companionCommandLine(path, L"--help"), app.tempDir,
                                              SW_HIDE);
                                      }),
              CompanionRun::Started);
    const std::string help = testing::readUntilEnd(*console);
    EXPECT_NE(help.find(" " + guid + " - TAP-Windows0\r\n"), std::string::npos) << help;

    StartedLauncher started;
    ASSERT_NE(started.window, nullptr);
    ASSERT_TRUE(started.startupDone);
    EXPECT_FALSE(fs::exists(started.installer));
    EXPECT_FALSE(fs::exists(started.installerRecord));
    EXPECT_EQ(windowText(started.window), "Vextral");
}

struct DialogSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK findDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<DialogSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner == search->processId && IsWindowVisible(window) &&
        std::wstring(className) == L"#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectStaticText(HWND child, LPARAM texts) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (std::wstring(className) == L"Static") {
        const std::string text = windowText(child);
        if (!text.empty()) {
            reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
        }
    }
    return TRUE;
}

// A companion that start-up cannot write (another program holds its file open) ends the
// launcher: the message box, and once it is answered, the normal end with exit code 0; the
// start-up steps after it do not run.
void expectEndsWithMessage(const std::wstring& heldFile, const std::string& message) {
    // The folder as the launcher makes it, so that it keeps the file the test holds.
    const std::optional<std::wstring> programData = programDataFolder();
    ASSERT_TRUE(programData && prepareCompanionFolder(*programData));
    const std::wstring directory = companionFolder();
    DeleteFileW((directory + L"signal_vextral.exe").c_str());
    CloseHandle(CreateFileW((directory + heldFile).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const FileHold hold(directory + heldFile, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(hold.held());

    Launcher launcher;
    DialogSearch search{launcher.id()};
    ASSERT_TRUE(waitFor(
        [&] {
            EnumWindows(&findDialog, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        kInstallPatienceMs));
    EXPECT_EQ(windowText(search.found), "Vextral");
    std::vector<std::string> texts;
    EnumChildWindows(search.found, &collectStaticText, reinterpret_cast<LPARAM>(&texts));
    EXPECT_EQ(texts, std::vector<std::string>{message});
    EXPECT_TRUE(launcher.running()) << "the message waits for the user";

    PostMessageW(search.found, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(launcher.waitForEnd(20000));
    EXPECT_EQ(launcher.exitCode(), 0u);
    if (heldFile != L"signal_vextral.exe") {
        EXPECT_FALSE(fs::exists(directory + L"signal_vextral.exe"));
    }
}

// Run without an adapter.
TEST_F(TapStartup, AnInstallerThatCannotBeWrittenEndsTheLauncher) {
    expectEndsWithMessage(L"tap_vextral.exe", "载入组件失败:Tap，请检查程序权限");
}

// Run with an adapter: no installer is needed, the signal tool is.
TEST_F(TapStartup, ASignalToolThatCannotBeWrittenEndsTheLauncher) {
    expectEndsWithMessage(L"signal_vextral.exe", "载入组件失败:SendSignal，请检查程序权限");
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    return vextral::runEndToEndTests(argc, argv);
}
