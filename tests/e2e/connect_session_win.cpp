// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "e2e/connect_session_win.h"

#include <chrono>
#include <cstdlib>

namespace vextral {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives real connections for the end-to-end tests: a loopback supernode, a launcher worked
// through its window, and edges found by process name. takeConnectPrograms must fill the shared
// program paths before a Supernode is built, since its constructor starts a process from them. A
// session then goes through prepare(), startLauncher(), connect() and finish(); startLauncher()
// waits for the server that prepare() stored and listed. Results are read back from the window's
// texts and the record file.
std::vector<DWORD> edgeProcesses() {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, wide(kEdgeName).c_str()) == 0) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

void endEveryEdge() {
    for (DWORD id : edgeProcesses()) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 1);
            // TerminateProcess returns before the process is gone; waiting keeps the next
            // edgeProcesses() from still counting it. This is why SYNCHRONIZE is asked for above.
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
}

Supernode::Supernode(const testing::ScratchFolder& scratch, int port, int lifetimeSeconds)
    : portFile_(scratch / (L"supernode_port" + std::to_wstring(port) + L".txt")),
      process_(connectPrograms().supernode,
               L"--port-file \"" + portFile_.wstring() + L"\" --port " + std::to_wstring(port) +
                   L" --lifetime " + std::to_wstring(lifetimeSeconds),
               CREATE_NO_WINDOW) {
    // The newline marks the number as completely written; without this wait a partial port could
    // be read. If the time runs out with no digits there, atoi gives 0, which prepare() reports.
    testing::waitUntil(
        [&] { return testing::readShared(portFile_).find('\n') != std::string::npos; }, 30s);
    port_ = std::atoi(testing::readShared(portFile_).c_str());
}

std::string listOf(const std::string& server) {
    const std::size_t colon = server.rfind(':');
    return "[{\"server\":\"" + server.substr(0, colon) + "\",\"port\":" + server.substr(colon + 1) +
           "}]";
}

ConnectPrograms& connectPrograms() {
    static ConnectPrograms programs;
    return programs;
}

bool takeConnectPrograms(int argc, char** argv) {
    // Too few arguments leave the paths as they were; prepare() fails with the usage text if one
    // is empty.
    if (argc < 4) {
        return false;
    }
    setProgramPath(argv[1]);
    connectPrograms().supernode = windowsPath(argv[2]);
    connectPrograms().edge = windowsPath(argv[3]);
    return true;
}

ConnectSession::ConnectSession(int supernodeLifetimeSeconds)
    : supernode(scratch, 0, supernodeLifetimeSeconds) {}

// A failed ASSERT only returns from this method, so the caller has to check for fatal failures
// itself.
void ConnectSession::prepare() {
    ASSERT_FALSE(programPath().empty() || connectPrograms().supernode.empty() ||
                 connectPrograms().edge.empty())
        << "usage: <test> VEXTRAL_EXE FAKE_SUPERNODE_EXE FAKE_EDGE_EXE";
    ASSERT_TRUE(web.available()) << "run through run_e2e_tests.sh --web-service";
    deleteAllSettings();
    endEveryEdge();
    web.setOffline(false);
    web.forgetRequests();
    ASSERT_GT(supernode.port(), 0) << "the loopback supernode did not start";
    server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":" + std::to_string(supernode.port());
    web.reply(L"server_list", listOf(server));
}

void ConnectSession::finish() {
    // The start button also stops a run, so it is pressed only while an edge exists; otherwise the
    // press could start one.
    if (launcher && window && IsWindow(window) && !edgeProcesses().empty()) {
        press(kStartButton);
        waitFor([&] { return edgeProcesses().empty(); });
    }
    // Checked again because the window may have closed during the wait above.
    if (launcher && window && IsWindow(window)) {
        exitLauncher(*launcher, window);
    }
    launcher.reset();
    endEveryEdge();
}

void ConnectSession::startLauncher(const std::wstring& arguments, const std::wstring& program,
                                   const std::wstring& workingDirectory, HANDLE token) {
    launcher =
        std::make_unique<Launcher>(arguments, temporaryDirectory, program, workingDirectory, token);
    window = launcher->window();
    ASSERT_NE(window, nullptr);
    ServerBox box(window);
    ASSERT_TRUE(box.waitForItems({server}, 60000)) << describeItems(box.items());
}

void ConnectSession::setText(POINT control, const std::string& text) const {
    const std::wstring wideText = wide(text);
    HWND found = controlAt(window, control.x, control.y);
    ASSERT_NE(found, nullptr) << "no control at " << control.x << "," << control.y;
    SendMessageW(found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
}

std::string ConnectSession::text(POINT control) const {
    HWND found = controlAt(window, control.x, control.y);
    return found ? windowText(found) : std::string();
}

// Compares the whole text, including the leading space that most of the status constants carry.
bool ConnectSession::waitForStatus(const std::string& expected, int milliseconds) const {
    return waitFor([&] { return status() == expected; }, milliseconds);
}

std::vector<std::string> ConnectSession::connectionRuns() const {
    std::vector<std::string> runs;
    const std::string all = record();
    const std::string mark = "command line: ";
    for (std::size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) {
        // With the mark (14 characters) at 20 and the line's end at 40, this takes 40 - 20 - 14 =
        // 6 characters from 34. On a last line without a newline, the huge count is cut at the
        // text's end.
        const std::string line =
            all.substr(at + mark.size(), all.find('\n', at) - at - mark.size());
        if (line.find("--help") == std::string::npos) {
            // Drops a trailing carriage return; a line of nothing else becomes empty, as npos + 1
            // is 0.
            runs.push_back(line.substr(0, line.find_last_not_of("\r\n") + 1));
        }
    }
    return runs;
}

bool ConnectSession::showsIdleControls() const {
    return IsWindowEnabled(controlAt(window, kStartButton.x, kStartButton.y)) != FALSE &&
           IsWindowEnabled(controlAt(window, kGroupBox.x, kGroupBox.y)) != FALSE;
}

std::string ConnectSession::openRunLogHolding(const std::string& text) const {
    press(kStatusLabel);
    HWND log = launcher->topLevelWindow(L"VextralLogWindow", nullptr);
    if (log == nullptr) {
        return {};
    }
    HWND logBox = childrenOf(log).at(0).handle;
    // The result is ignored on purpose: after a timeout the caller still gets the log's text to
    // compare or print.
    waitFor([&] { return windowText(logBox).find(text) != std::string::npos; });
    return windowText(logBox);
}

void ConnectSession::connect() {
    setText(kGroupBox, "testgroup");
    press(kStartButton);
    ASSERT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
}

}  // namespace vextral
