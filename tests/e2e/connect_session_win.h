#pragma once

// A launcher that connects for real, as the end-to-end tests that press start drive it:
// vextral.exe (its simulation build, which carries the fake edge) against the loopback supernode
// (tests/support/fake_supernode), listed by the local stand-in for the maker's web service.
// run_e2e_tests.sh --web-service --tap-adapter runs such a program in a private network where the
// supernode host means 127.0.0.1 and a Linux TAP interface stands for the TAP-Windows adapter.
//
// The fake edge records its runs (command line, registration, how it ended) in a file the
// session names through the environment, which the launcher and its edge inherit.

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/web_service_control_win.h"
#include "support/child_process_win.h"
#include "support/environment_setting_win.h"

namespace vextral {

inline constexpr char kEdgeName[] = "edge_vextral.exe";
inline constexpr char kAssignedAddress[] = "10.135.89.187";
inline constexpr char kStatusIdle[] = " 等待开启";
inline constexpr char kStatusConnecting[] = " 正在连接……";
inline constexpr char kStatusConnected[] = " 连接成功！点此查看日志";
inline constexpr char kStatusFailed[] = " 连接失败！点此查看日志";
inline constexpr char kStatusRestarting[] = "正在重启……";
inline constexpr char kWaitingForAddress[] = "等待分配...";

// Places of the main window's controls (client coordinates).
inline constexpr POINT kGroupBox{12, 84};
inline constexpr POINT kDhcpBox{139, 116};
inline constexpr POINT kAddressBox{12, 136};
inline constexpr POINT kStartButton{85, 189};
inline constexpr POINT kStatusLabel{35, 248};
inline constexpr POINT kExtraParamsPicture{186, 166};
inline constexpr POINT kPeersPicture{188, 63};
inline constexpr POINT kReloadPicture{190, 13};
// ExtraParamsWindow's options box and save picture.
inline constexpr POINT kOptionsBox{8, 45};
inline constexpr POINT kSavePicture{280, 133};
// The status watch ticks every second once start-up is done: two ticks, and three seconds more
// for a machine loaded by the other tests.
inline constexpr int kWatchTicksMs = 2 * 1000 + 3000;

// The ids of the running processes with the edge's name.
std::vector<DWORD> edgeProcesses();
void endEveryEdge();

// The loopback supernode, on a port the system picks (or the one given), until this object goes
// or its lifetime ends.
class Supernode {
  public:
    explicit Supernode(const testing::ScratchFolder& scratch, int port = 0,
                       int lifetimeSeconds = 600);
    int port() const { return port_; }

  private:
    std::filesystem::path portFile_;
    testing::ChildProcess process_;
    int port_ = 0;
};

// The web service's server list that lists exactly this server.
std::string listOf(const std::string& server);

// The programs a connect session starts: set from the test program's command line.
struct ConnectPrograms {
    std::wstring supernode;
    std::wstring edge;
};
ConnectPrograms& connectPrograms();
// Takes VEXTRAL_EXE FAKE_SUPERNODE_EXE FAKE_EDGE_EXE from the first arguments GoogleTest left
// (argv[1] to argv[3]); false when they are not there.
bool takeConnectPrograms(int argc, char** argv);

// One launcher, its supernode, its web service's replies and the fake edge's record.
class ConnectSession {
  public:
    explicit ConnectSession(int supernodeLifetimeSeconds = 600);
    virtual ~ConnectSession() = default;

    // Settings gone, no edge running, the service online and listing the supernode.
    void prepare();
    // Stops a running edge, quits the launcher and ends any edge left.
    void finish();

    // Starts vextral.exe (with the arguments) in its temporary directory and waits until its
    // server box lists the servers of the service.
    // `program` names another copy of vextral.exe, started in `workingDirectory`.
    // With a token, the launcher runs with it.
    void startLauncher(const std::wstring& arguments = L"", const std::wstring& program = L"",
                       const std::wstring& workingDirectory = L"", HANDLE token = nullptr);
    void setText(POINT control, const std::string& text) const;
    // Empty while the control cannot be found.
    std::string text(POINT control) const;
    void press(POINT control) const { click(window, control.x, control.y); }
    std::string status() const { return text(kStatusLabel); }
    bool waitForStatus(const std::string& expected, int milliseconds = 30000) const;
    std::string record() const { return testing::readShared(edgeRecord); }
    // The command lines the fake edge was started with, in order (its --help runs left out).
    std::vector<std::string> connectionRuns() const;
    // Presses start with the group name set and waits until the edge is registered.
    void connect();
    // Whether 开始按钮 and 组名称 take input again: the idle look's controls.
    bool showsIdleControls() const;
    // Presses the status line and waits until the run log window it opens holds `text`; the
    // log's text then, or what it held when the wait ended.
    std::string openRunLogHolding(const std::string& text) const;

    WebService web;
    testing::ScratchFolder scratch{L"connect_e2e"};
    Supernode supernode;
    std::string server;
    // The launcher's temporary directory: it writes its companions there.
    std::wstring temporaryDirectory = scratch.path().wstring() + L"\\";
    std::filesystem::path edgeRecord = scratch / L"edge_record.txt";
    testing::ScopedEnvironment recordEdgeRuns{L"VEXTRAL_FAKE_EDGE_RECORD", edgeRecord.wstring()};
    std::unique_ptr<Launcher> launcher;
    HWND window = nullptr;
};

}  // namespace vextral
