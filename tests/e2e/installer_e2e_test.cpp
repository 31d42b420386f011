// The installer's round trip under Wine (run_e2e_tests.sh runs it in a private network and a
// prefix of its own): `Vextral-Setup-<version>-<x64|x86>.exe /S` installs vextral.exe with its
// shortcuts,
// its uninstall entry, the logon task pointed at it and an old Run value left alone; the
// installed launcher starts; an
// install over it while it runs asks it to quit and keeps the settings; `Uninstall.exe /S` ends
// the edge of the companion folder and removes what the installer made and the companion folder,
// and keeps the settings. The same in a folder given with /D= whose name holds a blank and a
// character outside GBK. An installation of the other word size is replaced, with its settings
// and autostart kept; an uninstaller removes only its own installation.
//
//   e2e_installer_tests <vextral.exe> <Vextral-Setup-<version>-<arch>.exe> <fake_edge.exe>
//                       [<the 32-bit tree's installer>] [gtest options]
//
// The installer is of this test's own word size. Its uninstall entry lies in the registry view of
// that word size; the settings lie in HKLM's 32-bit view, which both programs use.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "e2e/launcher_driver_win.h"
#include "main_window/task_autostart_entry.h"
#include "support/owned_dialog_win.h"

namespace vextral {
namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vextral";
const wchar_t kRunKey[] = L"software\\microsoft\\windows\\CurrentVersion\\Run";
const wchar_t kTestSetting[] = L"installer_test_setting";

constexpr bool kSixtyFourBit = sizeof(void*) == 8;
// The registry view of this word size's installation, and of the other's.
constexpr REGSAM kOwnView = kSixtyFourBit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = kSixtyFourBit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

std::wstring installerPath;
std::wstring fakeEdgePath;
// The 32-bit tree's installer, for the x86-64 tree's upgrade test; empty when not given.
std::wstring earlierX86InstallerPath;

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string fileBytes(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The Program Files folder of this word size (in a 32-bit process, Program Files (x86)), and of
// the other.
std::wstring ownProgramFiles() {
    return knownFolder(FOLDERID_ProgramFiles);
}

std::wstring otherProgramFiles() {
    if (kSixtyFourBit) {
        return knownFolder(FOLDERID_ProgramFilesX86);
    }
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramW6432", folder, MAX_PATH);
    return folder;
}

std::wstring defaultFolder() {
    return ownProgramFiles() + L"\\Vextral";
}

std::wstring otherDefaultFolder() {
    return otherProgramFiles() + L"\\Vextral";
}

std::wstring startMenuShortcut() {
    return knownFolder(FOLDERID_CommonPrograms) + L"\\Vextral.lnk";
}

std::wstring desktopShortcut() {
    return knownFolder(FOLDERID_PublicDesktop) + L"\\Vextral.lnk";
}

// Makes a shortcut to a program, as the installer does.
bool makeShortcut(const std::wstring& shortcut, const std::wstring& program) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool made = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->SetPath(program.c_str())) &&
            SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file)))) {
            made = SUCCEEDED(file->Save(shortcut.c_str(), TRUE));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return made;
}

// The program a shortcut starts; empty when it cannot be read.
std::wstring shortcutTarget(const std::wstring& shortcut) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring target;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file)))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) {
                target = path;
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return target;
}

std::optional<DWORD> storedNumber(const wchar_t* keyName, const wchar_t* name, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD) {
        return std::nullopt;
    }
    return value;
}

bool keyExists(const wchar_t* keyName, REGSAM view = KEY_WOW64_32KEY) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool uninstallEntryExists(REGSAM view = kOwnView) {
    return keyExists(kUninstallKey, view);
}

void writeAutostartEntry(const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"Vextral", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::optional<std::wstring> autostartEntry() {
    return storedWideText(kRunKey, L"Vextral");
}

// Runs a program with the arguments and waits for its end; its exit code, or nullopt when it did
// not start (the system's error in `startError`, when given) or end in time.
std::optional<DWORD> runAndWait(const std::wstring& program, const std::wstring& arguments,
                                int milliseconds = 120000, DWORD* startError = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        if (startError != nullptr) {
            *startError = GetLastError();
        }
        return std::nullopt;
    }
    std::optional<DWORD> code;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        code = exitCode;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A console program started hidden, ended when this object goes.
class Background {
  public:
    Background(const std::wstring& program, const std::wstring& arguments) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + program + L"\" " + arguments;
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_)) {
            ADD_FAILURE() << narrow(program) << " did not start: " << GetLastError();
        }
    }
    ~Background() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool running() const {
        return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }
    bool waitForEnd(int milliseconds) const {
        return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) ==
               WAIT_OBJECT_0;
    }

  private:
    PROCESS_INFORMATION process_{};
};

// The uninstaller copies itself to TEMP, starts the copy and ends; the copy removes the uninstall
// entry last.
// The service "Vextral" as the service manager holds it: its command line and start type, and
// whether it runs; nothing when there is no such service.
struct ServiceFacts {
    std::wstring command;
    DWORD startType = 0;
    bool running = false;
};

std::optional<ServiceFacts> installedService() {
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) {
        return std::nullopt;
    }
    std::optional<ServiceFacts> facts;
    if (const SC_HANDLE service =
            OpenServiceW(manager, L"Vextral", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS)) {
        DWORD needed = 0;
        QueryServiceConfigW(service, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        SERVICE_STATUS status{};
        if (needed && QueryServiceConfigW(service, config, needed, &needed) &&
            QueryServiceStatus(service, &status)) {
            facts = ServiceFacts{config->lpBinaryPathName, config->dwStartType,
                                 status.dwCurrentState == SERVICE_RUNNING};
        }
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return facts;
}

testing::AssertionResult uninstallSilently(const std::wstring& folder) {
    const std::optional<DWORD> code = runAndWait(folder + L"\\Uninstall.exe", L"/S");
    if (code != 0u) {
        return testing::AssertionFailure()
               << "Uninstall.exe /S: " << (code ? std::to_string(*code) : "did not end");
    }
    if (!waitFor([] { return !uninstallEntryExists(); }, 120000)) {
        return testing::AssertionFailure() << "the uninstall entry is still there";
    }
    return testing::AssertionSuccess();
}

// What an earlier, failed run may have left (in the given folders and in both word sizes' default
// folders), and a first start's registry.
// A service an earlier test left (it failed before its uninstall) is stopped and removed, so that
// its program can go.
void removeLeftService() {
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) {
        return;
    }
    if (const SC_HANDLE service =
            OpenServiceW(manager, L"Vextral", SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)) {
        SERVICE_STATUS status{};
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        waitFor([&] {
            return QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED;
        });
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

void startFromNothing(std::vector<std::wstring> folders) {
    removeLeftService();
    folders.push_back(defaultFolder());
    folders.push_back(otherDefaultFolder());
    for (const std::wstring& folder : folders) {
        for (const wchar_t* file : {L"\\vextral.exe", L"\\Uninstall.exe"}) {
            DeleteFileW((folder + file).c_str());
        }
        RemoveDirectoryW(folder.c_str());
    }
    DeleteFileW(startMenuShortcut().c_str());
    DeleteFileW(desktopShortcut().c_str());
    for (const REGSAM view : {kOwnView, kOtherView}) {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, view, 0);
    }
    deleteAllSettings();
}

// Starts the launcher at `program` and waits until its window shows and its start-up has placed
// the companions (a TAP driver install included).
testing::AssertionResult startsAndShowsItsWindow(Launcher& launcher) {
    const HWND window = launcher.window();
    if (!window) {
        return testing::AssertionFailure() << "no main window";
    }
    if (!waitFor([&] { return IsWindowVisible(window) != FALSE; })) {
        return testing::AssertionFailure() << "the main window is not shown";
    }
    // The service placed the companions at its own start.
    if (!waitForSignalTool()) {
        return testing::AssertionFailure() << "the service placed no companions";
    }
    return testing::AssertionSuccess();
}

TEST(InstallerEndToEnd, InstallStartReinstallUninstallInTheDefaultFolder) {
    const std::wstring folder = defaultFolder();
    const std::wstring program = folder + L"\\vextral.exe";
    startFromNothing({folder});
    // Settings and an old Run value of a copy the user ran from Downloads: only that copy's own
    // start converts it, so the installer leaves it alone.
    storeSetting(kTestSetting, "保留");
    const std::wstring downloadsCopy = L"\"C:\\users\\Public\\Downloads\\vextral.exe\" auto";
    writeAutostartEntry(downloadsCopy);

    ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);
    EXPECT_EQ(fileBytes(program), fileBytes(programPath()));
    EXPECT_TRUE(exists(folder + L"\\Uninstall.exe"));
    // The service runs the installed program, from boot on.
    const std::optional<ServiceFacts> service = installedService();
    ASSERT_TRUE(service) << "no service \"Vextral\"";
    EXPECT_EQ(service->command, L"\"" + program + L"\" --service");
    EXPECT_EQ(service->startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_TRUE(waitFor([] { return installedService() && installedService()->running; }))
        << "the service was not started";
    EXPECT_EQ(shortcutTarget(startMenuShortcut()), program);
    EXPECT_EQ(shortcutTarget(desktopShortcut()), program);
    const struct {
        const wchar_t* name;
        std::wstring value;
    } texts[] = {
        {L"DisplayName", L"Vextral"},
        {L"Publisher", L"Pelladon"},
        {L"DisplayIcon", program + L",0"},
        {L"InstallLocation", folder},
        {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
        {L"QuietUninstallString", L"\"" + folder + L"\\Uninstall.exe\" /S"},
    };
    for (const auto& [name, value] : texts) {
        EXPECT_EQ(storedWideText(kUninstallKey, name, kOwnView), value) << narrow(name);
    }
    EXPECT_FALSE(uninstallEntryExists(kOtherView));
    const std::optional<std::wstring> version =
        storedWideText(kUninstallKey, L"DisplayVersion", kOwnView);
    ASSERT_TRUE(version);
    const std::wstring architecture = kSixtyFourBit ? L"x64" : L"x86";
    EXPECT_NE(installerPath.find(L"Vextral-Setup-" + *version + L"-" + architecture + L".exe"),
              std::wstring::npos)
        << narrow(*version);
    EXPECT_EQ(storedNumber(kUninstallKey, L"NoModify", kOwnView), 1u);
    EXPECT_EQ(storedNumber(kUninstallKey, L"NoRepair", kOwnView), 1u);
    const std::optional<DWORD> size = storedNumber(kUninstallKey, L"EstimatedSize", kOwnView);
    ASSERT_TRUE(size);
    EXPECT_GE(*size, fileBytes(program).size() / 1024);
    EXPECT_EQ(autostartEntry(), downloadsCopy);
    EXPECT_EQ(storedSetting(kTestSetting), "保留");

    // The installed launcher starts; an install over it asks it to quit and keeps the settings.
    Launcher launcher(L"", L"", program);
    ASSERT_TRUE(startsAndShowsItsWindow(launcher));
    ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);
    EXPECT_TRUE(launcher.waitForEnd(5000)) << "the running launcher did not quit";
    EXPECT_EQ(fileBytes(program), fileBytes(programPath()));
    EXPECT_EQ(storedSetting(kTestSetting), "保留");
    EXPECT_TRUE(uninstallEntryExists());

    // An edge runs from the companion folder (the launcher leaves it running when it quits); one
    // of the same name elsewhere is no part of this installation.
    const std::wstring companionEdge = companionFolder() + wide(kEdgeFileName);
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring otherEdge = std::wstring(temporary) + wide(kEdgeFileName);
    for (const std::wstring& copy : {companionEdge, otherEdge}) {
        ASSERT_TRUE(CopyFileW(fakeEdgePath.c_str(), copy.c_str(), FALSE)) << narrow(copy);
    }
    const std::wstring edgeArguments = L"-c installer -l 127.0.0.1:9";
    Background edge(companionEdge, edgeArguments);
    Background other(otherEdge, edgeArguments);
    ASSERT_TRUE(waitFor([&] { return edge.running() && other.running(); }));

    // A folder someone put into the companion folder: the uninstaller deletes the companions by
    // name and follows nothing else, so it and what it holds stay.
    const std::wstring planted = companionFolder() + L"planted";
    ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
    { std::ofstream(std::filesystem::path(planted + L"\\keep.txt"), std::ios::binary) << "kept"; }

    ASSERT_TRUE(uninstallSilently(folder));
    EXPECT_FALSE(installedService()) << "the service outlived its installation";
    EXPECT_TRUE(edge.waitForEnd(10000)) << "the companion folder's edge still runs";
    EXPECT_TRUE(other.running()) << "an edge outside the companion folder was ended";
    for (const std::wstring& path :
         {program, folder + L"\\Uninstall.exe", folder, startMenuShortcut(), desktopShortcut()}) {
        EXPECT_FALSE(exists(path)) << narrow(path);
    }
    for (const std::string_view companion :
         {kEdgeFileName, kSignalFileName, kTapInstallerFileName, kCommandShellFileName}) {
        EXPECT_FALSE(exists(companionFolder() + wide(companion))) << companion;
    }
    EXPECT_EQ(fileBytes(planted + L"\\keep.txt"), "kept");
    DeleteFileW((planted + L"\\keep.txt").c_str());
    // The service started the fake TAP installer with the service manager's environment, which
    // names no record file: it kept its record in its working folder, the companion folder.
    DeleteFileW((companionFolder() + L"fake_tap_installer_record.txt").c_str());
    RemoveDirectoryW(planted.c_str());
    RemoveDirectoryW(companionFolder().c_str());
    RemoveDirectoryW(companionFolder().substr(0, companionFolder().size() - 5).c_str());
    EXPECT_FALSE(exists(companionFolder()));
    EXPECT_EQ(autostartEntry(), downloadsCopy);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Vextral");
    EXPECT_EQ(storedSetting(kTestSetting), "保留");
}

// Any program can make a window of the launcher's class: such a window is no running launcher,
// and neither a silent install nor a silent removal waits for it.
TEST(InstallerEndToEnd, AWindowOfTheLaunchersClassMadeByAnotherProgramStopsNothing) {
    const std::wstring folder = defaultFolder();
    startFromNothing({folder});
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VextralMainWindow";
    RegisterClassW(&windowClass);
    const HWND impostor =
        CreateWindowExW(0, L"VextralMainWindow", L"Vextral", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                        nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(impostor, nullptr);

    EXPECT_EQ(runAndWait(installerPath, L"/S"), 0u);
    EXPECT_TRUE(exists(folder + L"\\vextral.exe"));
    EXPECT_TRUE(uninstallSilently(folder));
    EXPECT_FALSE(exists(folder + L"\\vextral.exe"));
    EXPECT_TRUE(IsWindow(impostor));
    DestroyWindow(impostor);
    UnregisterClassW(L"VextralMainWindow", windowClass.hInstance);
}

// Only a folder right inside Program Files, which only administrators can write, takes the
// program that runs as administrator: a silent install elsewhere, or deeper down below a folder
// the installer did not make, ends with an error and installs nothing.
TEST(InstallerEndToEnd, AFolderOutsideProgramFilesIsRefused) {
    for (const std::wstring& folder :
         {std::wstring(L"C:\\Vextral"), knownFolder(FOLDERID_ProgramFilesX86) + L"\\..\\Vextral",
          ownProgramFiles() + L"\\Vendor\\Vextral", ownProgramFiles() + L"\\", ownProgramFiles()}) {
        SCOPED_TRACE(narrow(folder));
        startFromNothing({folder});
        EXPECT_NE(runAndWait(installerPath, L"/S /D=" + folder), 0u);
        EXPECT_FALSE(exists(folder + L"\\vextral.exe"));
        EXPECT_FALSE(uninstallEntryExists());
    }
}

TEST(InstallerEndToEnd, FolderWithABlankAndACharacterOutsideGbk) {
    // "ö" has no GBK code: the path must stay wide all the way.
    const std::wstring folder = ownProgramFiles() + L"\\Vextral Bj\u00f6rn";
    const std::wstring program = folder + L"\\vextral.exe";
    // The uninstaller leaves Run values alone: the launcher's start-up converts its own.
    const struct {
        std::wstring autostart;
        bool kept;
    } rows[] = {
        {L"\"" + program + L"\" auto", true},
        {L"\"" + program + L".old\" auto", true},
    };
    for (const auto& [autostart, kept] : rows) {
        SCOPED_TRACE(narrow(autostart));
        startFromNothing({folder});
        // /D= comes last and unquoted, blanks and all.
        ASSERT_EQ(runAndWait(installerPath, L"/S /D=" + folder), 0u);
        EXPECT_EQ(fileBytes(program), fileBytes(programPath()));
        EXPECT_FALSE(exists(defaultFolder()));
        EXPECT_EQ(storedWideText(kUninstallKey, L"InstallLocation", kOwnView), folder);
        EXPECT_EQ(shortcutTarget(startMenuShortcut()), program);
        if (&autostart == &rows[0].autostart) {
            Launcher launcher(L"", L"", program);
            ASSERT_TRUE(startsAndShowsItsWindow(launcher));
            exitLauncher(launcher, launcher.window());
        }
        writeAutostartEntry(autostart);

        ASSERT_TRUE(uninstallSilently(folder));
        EXPECT_FALSE(exists(folder));
        EXPECT_FALSE(exists(startMenuShortcut()));
        EXPECT_EQ(autostartEntry(), kept ? std::optional(autostart) : std::nullopt);
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Vextral");
    }
}

// The installer points a logon task that is on at the installed program; the uninstaller removes
// the task when it starts this installation's program (quoted, or unquoted) and keeps another
// copy's. Wine 8's Task Scheduler keeps no actions, so there the decision cannot be shown.
TEST(InstallerEndToEnd, TheInstallerRepointsTheTaskAndTheUninstallerRemovesOnlyItsOwn) {
    const std::wstring folder = defaultFolder();
    const std::wstring program = folder + L"\\vextral.exe";
    TaskAutostartEntry task;
    ASSERT_TRUE(task.writeEntry(L"\"C:\\users\\Public\\Downloads\\vextral.exe\" auto"));
    if (task.readEntry() == L"") {
        task.deleteEntry();
        GTEST_SKIP() << "this Task Scheduler (Wine's) keeps no actions";
    }
    const struct {
        std::wstring before;
        std::optional<std::wstring> afterInstall;
        bool removedByUninstall;
    } rows[] = {
        {L"\"C:\\users\\Public\\Downloads\\vextral.exe\" auto", L"\"" + program + L"\" auto", true},
        {L"\"C:\\users\\Public\\Downloads\\vextral.exe\"",
         L"\"C:\\users\\Public\\Downloads\\vextral.exe\"", false},  // off: not repointed
    };
    for (const auto& row : rows) {
        startFromNothing({folder});
        ASSERT_TRUE(task.writeEntry(row.before));
        ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);
        EXPECT_EQ(task.readEntry(), row.afterInstall);
        ASSERT_TRUE(uninstallSilently(folder));
        EXPECT_EQ(task.readEntry(), row.removedByUninstall ? std::nullopt : row.afterInstall);
        task.deleteEntry();
    }
}

// The installation of the other word size, as its installer leaves it: the program and the
// uninstaller in its folder, its uninstall entry in its registry view, both shortcuts. (Its
// program's bytes do not matter here: no test starts it.)
testing::AssertionResult layDownOtherInstallation(const std::wstring& folder) {
    const std::wstring program = folder + L"\\vextral.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& file : {program, folder + L"\\Uninstall.exe"}) {
        if (!CopyFileW(programPath().c_str(), file.c_str(), FALSE)) {
            return testing::AssertionFailure() << "cannot write " << narrow(file);
        }
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | kOtherView, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return testing::AssertionFailure() << "cannot make the other uninstall entry";
    }
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"DisplayName", L"Vextral"},
        {L"InstallLocation", folder},
        {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
    };
    for (const auto& [name, value] : values) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    if (!makeShortcut(startMenuShortcut(), program) || !makeShortcut(desktopShortcut(), program)) {
        return testing::AssertionFailure() << "cannot make the shortcuts";
    }
    return testing::AssertionSuccess();
}

// Puts down an earlier 32-bit installation with the 32-bit tree's own installer where this
// machine can run it; false (and a note in the test's output) where it cannot, or where the
// installer was not given.
bool installWithTheEarlierX86Installer() {
    if (earlierX86InstallerPath.empty() || !exists(earlierX86InstallerPath)) {
        std::printf(
            "[ SKIPPED STEP ] the 32-bit installer was not built (%s): the earlier "
            "installation is laid down as that installer leaves it\n",
            narrow(earlierX86InstallerPath).c_str());
        return false;
    }
    DWORD startError = ERROR_SUCCESS;
    const std::optional<DWORD> code =
        runAndWait(earlierX86InstallerPath, L"/S", 120000, &startError);
    if (startError != ERROR_SUCCESS) {
        std::printf(
            "[ SKIPPED STEP ] this machine cannot run 32-bit code (error %lu): the earlier "
            "installation is laid down as the 32-bit installer leaves it\n",
            startError);
        return false;
    }
    EXPECT_EQ(code, 0u) << "the 32-bit installer failed";
    return true;
}

// An install over an installation of the other word size (on the x86-64 tree: the upgrade of a
// 32-bit installation) replaces it: one program, one uninstall entry, one shortcut, the logon
// task pointed at the new program, every setting kept. The uninstall then leaves nothing.
TEST(InstallerEndToEnd, AnInstallationOfTheOtherWordSizeIsReplacedKeepingSettingsAndAutostart) {
    const std::wstring folder = defaultFolder();
    const std::wstring program = folder + L"\\vextral.exe";
    const std::wstring earlierFolder = otherDefaultFolder();
    const std::wstring earlierProgram = earlierFolder + L"\\vextral.exe";
    ASSERT_FALSE(otherProgramFiles().empty());
    startFromNothing({});
    storeSetting(kTestSetting, "升级");
    TaskAutostartEntry task;
    ASSERT_TRUE(task.writeEntry(L"\"" + earlierProgram + L"\" auto"));
    const bool taskKeepsActions = task.readEntry() != L"";
    if (!taskKeepsActions) {
        std::printf(
            "[ SKIPPED STEP ] this Task Scheduler (Wine's) keeps no actions: where the "
            "logon task points is not shown\n");
    }

    if (!(kSixtyFourBit && installWithTheEarlierX86Installer())) {
        ASSERT_TRUE(layDownOtherInstallation(earlierFolder));
    }
    ASSERT_TRUE(uninstallEntryExists(kOtherView));
    ASSERT_TRUE(exists(earlierProgram));

    ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);
    EXPECT_EQ(fileBytes(program), fileBytes(programPath()));
    for (const std::wstring& path :
         {earlierProgram, earlierFolder + L"\\Uninstall.exe", earlierFolder}) {
        EXPECT_FALSE(exists(path)) << narrow(path);
    }
    EXPECT_FALSE(uninstallEntryExists(kOtherView));
    EXPECT_EQ(storedWideText(kUninstallKey, L"InstallLocation", kOwnView), folder);
    EXPECT_EQ(shortcutTarget(startMenuShortcut()), program);
    EXPECT_EQ(shortcutTarget(desktopShortcut()), program);
    EXPECT_EQ(storedSetting(kTestSetting), "升级");
    if (taskKeepsActions) {
        EXPECT_EQ(task.readEntry(), L"\"" + program + L"\" auto");
    }

    ASSERT_TRUE(uninstallSilently(folder));
    for (const std::wstring& path : {program, folder, startMenuShortcut(), desktopShortcut()}) {
        EXPECT_FALSE(exists(path)) << narrow(path);
    }
    for (const std::string_view companion :
         {kEdgeFileName, kSignalFileName, kTapInstallerFileName, kCommandShellFileName}) {
        EXPECT_FALSE(exists(companionFolder() + wide(companion))) << companion;
    }
    EXPECT_FALSE(uninstallEntryExists(kOwnView));
    EXPECT_FALSE(uninstallEntryExists(kOtherView));
    if (taskKeepsActions) {
        EXPECT_EQ(task.readEntry(), std::nullopt);
    }
    EXPECT_EQ(storedSetting(kTestSetting), "升级");
    task.deleteEntry();
}

// Where an earlier installer of the other word size, which knew nothing of this one, installed
// beside it, this installation's uninstaller removes only its own: the other's program, uninstall
// entry and shortcuts stay, and so do the companion folder and the settings they share.
TEST(InstallerEndToEnd, TheUninstallerRemovesOnlyItsOwnInstallation) {
    const std::wstring folder = defaultFolder();
    const std::wstring otherFolder = otherDefaultFolder();
    const std::wstring otherProgram = otherFolder + L"\\vextral.exe";
    ASSERT_FALSE(otherProgramFiles().empty());
    startFromNothing({});
    storeSetting(kTestSetting, "共用");
    ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);
    const std::wstring companion = companionFolder() + wide(kSignalFileName);
    { std::ofstream(std::filesystem::path(companion), std::ios::binary) << "companion"; }
    ASSERT_TRUE(layDownOtherInstallation(otherFolder));

    ASSERT_TRUE(uninstallSilently(folder));
    EXPECT_FALSE(exists(folder));
    EXPECT_TRUE(exists(otherProgram));
    EXPECT_TRUE(uninstallEntryExists(kOtherView));
    EXPECT_EQ(shortcutTarget(startMenuShortcut()), otherProgram);
    EXPECT_EQ(shortcutTarget(desktopShortcut()), otherProgram);
    EXPECT_TRUE(exists(companion));
    EXPECT_EQ(storedSetting(kTestSetting), "共用");
    DeleteFileW(companion.c_str());
    startFromNothing({});
}

// A shown top-level dialog whose title starts with `title` (GBK), of any process on the test
// display; null when none shows in time. (NSIS ends its captions with a blank.)
HWND shownDialog(const std::string& title) {
    HWND found = nullptr;
    waitFor([&] {
        for (HWND candidate = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); candidate;
             candidate = FindWindowExW(nullptr, candidate, L"#32770", nullptr)) {
            if (IsWindowVisible(candidate) && windowText(candidate).starts_with(title)) {
                found = candidate;
                return true;
            }
        }
        return false;
    });
    return found;
}

// A press of a dialog's button, posted: the dialog may open a modal box in answer.
void pressButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST(InstallerEndToEnd, TheUninstallWizardAsksAndRemovesTheSettingsOnYes) {
    const std::wstring folder = defaultFolder();
    startFromNothing({folder});
    storeSetting(kTestSetting, "删除");
    ASSERT_EQ(runAndWait(installerPath, L"/S"), 0u);

    ASSERT_EQ(runAndWait(folder + L"\\Uninstall.exe", L""), 0u);
    const HWND wizard = shownDialog("Vextral 卸载");
    ASSERT_NE(wizard, nullptr) << "no uninstall wizard";
    pressButton(wizard, IDOK);  // "卸载(U)" on the confirmation page
    HWND question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = findOwnedDialog(wizard)) != nullptr; }));
    EXPECT_EQ(messageText(question), "是否同时删除 Vextral 的设置？");
    pressButton(question, IDYES);

    EXPECT_TRUE(waitFor([] { return !uninstallEntryExists(); }, 60000));
    EXPECT_EQ(storedSetting(kTestSetting), std::nullopt);
    // The keys above the settings went with them, as nothing else was left in them.
    EXPECT_FALSE(keyExists(L"software\\Pelladon"));
    EXPECT_FALSE(exists(folder));
    // The finished wizard closes with its "关闭(L)" button.
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(wizard, IDOK)) != FALSE; }));
    pressButton(wizard, IDOK);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(wizard); }));
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: e2e_installer_tests <vextral.exe> <installer> <fake edge> "
                     "[<the 32-bit tree's installer>]\n");
        return 2;
    }
    vextral::setProgramPath(argv[1]);
    vextral::installerPath = vextral::windowsPath(argv[2]);
    vextral::fakeEdgePath = vextral::windowsPath(argv[3]);
    if (argc == 5) {
        vextral::earlierX86InstallerPath = vextral::windowsPath(argv[4]);
    }
    // The test doubles keep their records out of the companion folder, which the uninstaller
    // empties of the companions' own files only.
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    SetEnvironmentVariableW(L"VEXTRAL_FAKE_EDGE_RECORD",
                            (std::wstring(temporary) + L"installer_test_edge_record.txt").c_str());
    SetEnvironmentVariableW(L"VEXTRAL_FAKE_TAP_RECORD",
                            (std::wstring(temporary) + L"installer_test_tap_record.txt").c_str());
    return RUN_ALL_TESTS();
}
