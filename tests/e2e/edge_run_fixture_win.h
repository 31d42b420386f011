#pragma once

// The fixture of the end-to-end tests that run an edge: vextral.exe (its simulation build, which
// carries the fake edge) against the loopback supernode (tests/support/fake_supernode), listed by
// the local stand-in for the maker's web service, in the private network of run_e2e_tests.sh
// --web-service --tap-adapter. The fake edge records its runs (command line, registration,
// management requests, how it ended) in a file the fixture names through the environment, which
// the launcher and its edge inherit.

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/web_service_control_win.h"
#include "support/child_process_win.h"
#include "support/environment_setting_win.h"

namespace vextral::edge_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;
using testing::waitUntil;

inline std::wstring supernodeProgram;
inline std::wstring edgeProgram;

constexpr char kEdgeName[] = "edge_vextral.exe";
constexpr char kAssignedAddress[] = "10.135.89.187";
constexpr char kStatusIdle[] = " 等待开启";
constexpr char kStatusConnecting[] = " 正在连接……";
constexpr char kStatusConnected[] = " 连接成功！点此查看日志";
constexpr char kStatusFailed[] = " 连接失败！点此查看日志";
constexpr char kWaitingForAddress[] = "等待分配...";

// Places of the main window's controls (client coordinates).
constexpr POINT kGroupBox{12, 84};
constexpr POINT kDhcpBox{139, 116};
constexpr POINT kAddressBox{12, 136};
constexpr POINT kStartButton{85, 189};
constexpr POINT kStatusLabel{35, 248};
constexpr POINT kExtraParamsPicture{186, 166};
constexpr POINT kPeersPicture{188, 63};
// ExtraParamsWindow's options box and save picture.
constexpr POINT kOptionsBox{8, 45};
constexpr POINT kSavePicture{280, 133};
// The status watch ticks every second once start-up is done: two ticks, and three seconds more
// for a machine loaded by the other tests.
constexpr int kWatchTicksMs = 2 * 1000 + 3000;

// The ids of the running processes with the edge's name.
inline std::vector<DWORD> edgeProcesses() {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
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

inline void endEveryEdge() {
    for (DWORD id : edgeProcesses()) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
}

// The loopback supernode, on a port the system picks (or the one given), until this object goes.
class Supernode {
  public:
    explicit Supernode(const ScratchFolder& scratch, int port = 0)
        : portFile_(scratch / (L"supernode_port" + std::to_wstring(port) + L".txt")),
          process_(supernodeProgram,
                   L"--port-file \"" + portFile_.wstring() + L"\" --port " + std::to_wstring(port),
                   CREATE_NO_WINDOW) {
        waitUntil([&] { return readShared(portFile_).find('\n') != std::string::npos; }, 30s);
        port_ = std::atoi(readShared(portFile_).c_str());
    }
    int port() const { return port_; }

  private:
    fs::path portFile_;
    ChildProcess process_;
    int port_ = 0;
};

// The server box lists exactly this server: the service's list.
inline std::string listOf(const std::string& server) {
    const std::size_t colon = server.rfind(':');
    return "[{\"server\":\"" + server.substr(0, colon) + "\",\"port\":" + server.substr(colon + 1) +
           "}]";
}

class ConnectEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(programPath().empty() || supernodeProgram.empty() || edgeProgram.empty())
            << "usage: e2e_connect_tests VEXTRAL_EXE FAKE_SUPERNODE_EXE FAKE_EDGE_EXE";
        ASSERT_TRUE(web.available()) << "run through run_e2e_tests.sh --web-service";
        deleteAllSettings();
        endEveryEdge();
        web.setOffline(false);
        web.forgetRequests();
        ASSERT_GT(supernode.port(), 0) << "the loopback supernode did not start";
        server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":" + std::to_string(supernode.port());
        web.reply(L"server_list", listOf(server));
    }
    void TearDown() override {
        if (launcher && window && IsWindow(window) && !edgeProcesses().empty()) {
            press(kStartButton);
            waitFor([&] { return edgeProcesses().empty(); });
        }
        if (launcher && window && IsWindow(window)) {
            exitLauncher(*launcher, window);
        }
        launcher.reset();
        endEveryEdge();
    }

    // Starts vextral.exe (with the arguments) in its temporary directory and waits until its
    // server box lists the servers of the service.
    // `program` names another copy of vextral.exe, started in `workingDirectory`.
    void startLauncher(const std::wstring& arguments = L"", const std::wstring& program = L"",
                       const std::wstring& workingDirectory = L"") {
        launcher =
            std::make_unique<Launcher>(arguments, temporaryDirectory, program, workingDirectory);
        window = launcher->window();
        ASSERT_NE(window, nullptr);
        ServerBox box(window);
        ASSERT_TRUE(box.waitForItems({server}, 60000)) << describeItems(box.items());
    }
    void setText(POINT control, const std::string& text) const {
        const std::wstring wideText = wide(text);
        HWND found = controlAt(window, control.x, control.y);
        ASSERT_NE(found, nullptr) << "no control at " << control.x << "," << control.y;
        SendMessageW(found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    }
    // Empty while the control cannot be found.
    std::string text(POINT control) const {
        HWND found = controlAt(window, control.x, control.y);
        return found ? windowText(found) : std::string();
    }
    void press(POINT control) const { click(window, control.x, control.y); }
    std::string status() const { return text(kStatusLabel); }
    bool waitForStatus(const std::string& expected, int milliseconds = 30000) const {
        return waitFor([&] { return status() == expected; }, milliseconds);
    }
    std::string record() const { return readShared(edgeRecord); }
    // The command lines the fake edge was started with, in order (its --help runs left out).
    std::vector<std::string> connectionRuns() const {
        std::vector<std::string> runs;
        const std::string all = record();
        const std::string mark = "command line: ";
        for (std::size_t at = all.find(mark); at != std::string::npos;
             at = all.find(mark, at + 1)) {
            const std::string line =
                all.substr(at + mark.size(), all.find('\n', at) - at - mark.size());
            if (line.find("--help") == std::string::npos) {
                runs.push_back(line.substr(0, line.find_last_not_of("\r\n") + 1));
            }
        }
        return runs;
    }
    // Presses start with the group name set and waits until the edge is registered.
    void connect() {
        setText(kGroupBox, "testgroup");
        press(kStartButton);
        ASSERT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
    }

    WebService web;
    ScratchFolder scratch{L"connect_e2e"};
    Supernode supernode{scratch};
    std::string server;
    // The launcher's temporary directory: it writes its companions there.
    std::wstring temporaryDirectory = scratch.path().wstring() + L"\\";
    fs::path edgeRecord = scratch / L"edge_record.txt";
    ScopedEnvironment recordEdgeRuns{L"VEXTRAL_FAKE_EDGE_RECORD", edgeRecord.wstring()};
    std::unique_ptr<Launcher> launcher;
    HWND window = nullptr;
};

// The tip that shows one of the texts, waited for; empty when none showed in time.
inline std::string waitForTip(const std::regex& expected, int milliseconds) {
    std::string found;
    waitFor(
        [&] {
            for (const std::string& text : shownTipTexts()) {
                if (std::regex_match(text, expected)) {
                    found = text;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

}  // namespace vextral::edge_e2e
