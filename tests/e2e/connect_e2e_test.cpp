// The launcher's reason to exist, end to end under Wine: vextral.exe (its simulation build, which
// carries the fake edge) against the loopback supernode (tests/support/fake_supernode), listed by
// the local stand-in for the maker's web service. run_e2e_tests.sh --web-service --tap-adapter
// runs this program in a private network where the supernode host means 127.0.0.1 and a Linux TAP
// interface named TAP-Windows0 stands for the TAP-Windows adapter.
//
//   e2e_connect_tests VEXTRAL_EXE FAKE_SUPERNODE_EXE FAKE_EDGE_EXE [gtest arguments]
//
// The edge's management port is tested by management_e2e_test.cpp of the same program.
#include <regex>
#include <thread>

#include "e2e/edge_run_fixture_win.h"
#include "e2e/list_view_driver_win.h"
#include "e2e/tray_icon_view_win.h"
#include "support/loopback_udp_win.h"

namespace vextral {
namespace {

using namespace edge_e2e;

// A press connects: the status line, the assigned address, the running tray icon and the run
// log; a second press stops the edge and brings the idle look back.
TEST_F(ConnectEndToEnd, APressConnectsShowsTheTruthAndASecondPressStops) {
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    TrayIconView tray;
    ASSERT_TRUE(tray.waitForIcon()) << "no tray icon, or more than one";
    EXPECT_EQ(TrayIconView::greenPixels(tray.pixels()), 0u) << "not the idle icon";
    EXPECT_EQ(text(kAddressBox), kWaitingForAddress);
    EXPECT_EQ(status(), kStatusIdle);

    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(text(kAddressBox), kAssignedAddress);
    EXPECT_TRUE(waitFor([&] { return TrayIconView::greenPixels(tray.pixels()) > 10; }))
        << "the tray icon is not the running one";
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 1u) << record();
    EXPECT_NE(runs[0].find(" -c testgroup"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find(" -l " + server), std::string::npos) << runs[0];
    EXPECT_NE(record().find("registered: " + std::string(kAssignedAddress)), std::string::npos);

    // The status line opens the run log: date-first lines, the registration among them.
    press(kStatusLabel);
    HWND log = launcher->topLevelWindow(L"VextralLogWindow", nullptr);
    ASSERT_NE(log, nullptr);
    HWND logBox = childrenOf(log).at(0).handle;
    ASSERT_TRUE(waitFor([&] {
        return windowText(logBox).find("edge <<< ================ >>> supernode") !=
               std::string::npos;
    })) << windowText(logBox);
    const std::string logText = windowText(logBox);
    EXPECT_TRUE(
        std::regex_search(logText, std::regex(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \w)")))
        << logText;
    EXPECT_FALSE(std::regex_search(logText, std::regex(R"(\d{2}/[A-Z][a-z]{2}/\d{4})")))
        << "an edge-form date is left: " << logText;

    // A second press stops it. Wine delivers no Ctrl+Break (GenerateConsoleCtrlEvent fails there,
    // see the signal tool's tests), so there the kill by name ends the edge.
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusIdle)) << status();
    EXPECT_TRUE(waitFor([] { return edgeProcesses().empty(); }));
    EXPECT_TRUE(waitFor([&] { return text(kAddressBox) == kWaitingForAddress; }))
        << text(kAddressBox);
    EXPECT_TRUE(waitFor([&] { return windowText(logBox).empty(); }))
        << "the log is not emptied: " << windowText(logBox);
    EXPECT_TRUE(waitFor([&] { return TrayIconView::greenPixels(tray.pixels()) == 0; }))
        << "the tray icon is not the idle one";
}

// An edge with a fixed address that gets no answer says so (one waiting for an assigned address
// keeps asking without a word, as the real one does).
TEST_F(ConnectEndToEnd, ASupernodeThatDoesNotAnswerFails) {
    // Nobody listens on the discard port; the edge tells after 3 s.
    server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9";
    web.reply(L"server_list", listOf(server));
    const ScopedEnvironment quickTimeout(L"VEXTRAL_FAKE_EDGE_TIMEOUT_MS", L"3000");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    SendMessageW(controlAt(window, kDhcpBox.x, kDhcpBox.y), BM_CLICK, 0, 0);
    ASSERT_NE(text(kAddressBox), kWaitingForAddress) << "DHCP选择框 is still ticked";
    setText(kAddressBox, "10.66.0.5");
    setText(kGroupBox, "testgroup");
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusConnecting, 3000)) << status();
    EXPECT_TRUE(waitForStatus(kStatusFailed)) << status() << "\n" << record();
    EXPECT_EQ(text(kAddressBox), "10.66.0.5");
    EXPECT_EQ(storedSetting(L"IP"), "10.66.0.5");
    EXPECT_EQ(edgeProcesses().size(), 1u) << "the edge keeps trying, as the real one does";
}

// With two supernodes the edge's start-up waits for the first answer without a word, as with an
// assigned address, also with a fixed one: the window says after a while that the connect failed,
// and its success once the edge registers after all.
TEST_F(ConnectEndToEnd, AFixedAddressWithTwoSupernodesNeverWaitsForEver) {
    // Nobody answers on the port until the supernode starts there, later.
    const int port = testing::LoopbackUdpSocket().port();
    server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":" + std::to_string(port);
    web.reply(L"server_list", listOf(server));
    storeSetting(L"AutoIP", "no");
    storeSetting(L"IP", "10.66.0.7");
    storeSetting(L"Param", "-r -l 127.0.0.1:9");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    setText(kGroupBox, "testgroup");
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusConnecting, 3000)) << status();
    EXPECT_TRUE(waitForStatus(kStatusFailed, 30000)) << status() << "\n" << record();
    EXPECT_EQ(record().find("not responding"), std::string::npos)
        << "the edge said something while its start-up waited:\n"
        << record();
    const Supernode late(scratch, port);
    EXPECT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
}

// An edge that ends by itself (here: from outside) lets the user connect again at once, but the
// window says that the connection failed, a balloon says that the edge ended, and the run log
// keeps the run's lines until the next connect.
TEST_F(ConnectEndToEnd, AnEdgeThatEndsByItselfSaysSoAndKeepsItsLog) {
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    endEveryEdge();
    EXPECT_TRUE(waitForStatus(kStatusFailed, kWatchTicksMs)) << status();
    EXPECT_TRUE(waitFor([&] { return text(kAddressBox) == kWaitingForAddress; }))
        << text(kAddressBox);
    EXPECT_TRUE(
        waitFor([] { return balloonShows("Edge 已意外退出，连接已断开。点击状态栏查看日志"); }));
    EXPECT_TRUE(waitFor([&] { return showsIdleControls(); })) << "the idle look did not come";

    const std::string logText = openRunLogHolding("edge <<< ================ >>> supernode");
    EXPECT_NE(logText.find("edge <<< ================ >>> supernode"), std::string::npos)
        << logText;
    press(kStatusLabel);  // closes the run log

    // The next connect begins a log of its own.
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
    EXPECT_EQ(connectionRuns().size(), 2u);
}

// A key among the extra options reaches the edge through its environment and never its command
// line, also behind a word that is no option: the edge's getopt passes over that word and reads
// the key.
TEST_F(ConnectEndToEnd, AKeyBehindAStrayWordReachesTheEdgeOnlyThroughItsEnvironment) {
    storeSetting(L"Param", "-r stray -k s3cretKey");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 1u) << record();
    EXPECT_EQ(runs[0].find("s3cretKey"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find(" -r stray"), std::string::npos) << runs[0];
    EXPECT_NE(record().find("key: s3cretKey"), std::string::npos) << record();
}

// The run's management password reaches the edge in a file of options, never on its command line,
// and the file is gone once the edge has read it; the edge's port still answers the launcher.
TEST_F(ConnectEndToEnd, TheRunsPasswordReachesTheEdgeInAFileThatGoes) {
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 1u) << record();
    EXPECT_EQ(runs[0].find("--management-password"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("run-"), std::string::npos) << runs[0];
    EXPECT_NE(record().find("options file: read"), std::string::npos) << record();
    const std::wstring pattern = companionFolder() + L"run-*.conf";
    EXPECT_TRUE(waitFor([&] {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return true;
        }
        FindClose(search);
        return false;
    })) << "a file of options is left in "
        << narrow(companionFolder());
    // A stop asks the port with the password the file gave: the edge ends gracefully.
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusIdle)) << status();
    EXPECT_TRUE(waitFor([] { return edgeProcesses().empty(); }));
    EXPECT_NE(record().find("ended: gracefully"), std::string::npos) << record();
}

// A server entry of the web service that would close the server's quotes once the system turns a
// fullwidth quotation mark into '"' never reaches the box, nor an edge's command line.
TEST_F(ConnectEndToEnd, AHostileServerEntryNeverReachesTheEdge) {
    // Only a code page whose best-fit mapping makes '"' of it shows anything: 1252 does.
    char mapped[4] = {};
    WideCharToMultiByte(CP_ACP, 0, L"\uff02", 1, mapped, sizeof(mapped) - 1, nullptr, nullptr);
    ASSERT_STREQ(mapped, "\"") << "the system code page " << GetACP() << " maps no quote";
    const std::size_t colon = server.rfind(':');
    web.reply(L"server_list",
              R"([{"server":"x\uff02 -a static:10.9.9.9 \uff02","port":7654},{"server":")" +
                  server.substr(0, colon) + R"(","port":)" + server.substr(colon + 1) + "}]");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 1u) << record();
    EXPECT_NE(runs[0].find(" -l " + server), std::string::npos) << runs[0];
    EXPECT_EQ(record().find("10.9.9.9"), std::string::npos) << record();
}

// The main window of the first launcher process other than `except`, once it has one.
HWND otherLauncherWindow(DWORD except) {
    HWND found = nullptr;
    waitFor(
        [&] {
            found = nullptr;
            HWND candidate = nullptr;
            while ((candidate = FindWindowExW(nullptr, candidate, L"VextralMainWindow", nullptr)) !=
                   nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(candidate, &owner);
                if (owner != except) {
                    found = candidate;
                }
            }
            return found != nullptr;
        },
        30000);
    return found;
}

// A portable vextral.exe in a downloads folder, where another program of the user planted its
// own taskkill.exe, cmd.exe and ping.exe beside it (the folder is also its working directory).
// The stop's kill and the restart after a reset run the system's programs: the planted ones
// (copies of the fake edge, which record every run) never run, the edge really ends, and the
// restart really brings the launcher back.
TEST_F(ConnectEndToEnd, ProgramsPlantedBesideTheLauncherNeverRun) {
    const fs::path downloads = scratch / L"Downloads";
    fs::create_directories(downloads);
    fs::copy_file(programPath(), downloads / L"vextral.exe");
    for (const wchar_t* planted : {L"taskkill.exe", L"cmd.exe", L"ping.exe"}) {
        fs::copy_file(connectPrograms().edge, downloads / planted);
    }
    ASSERT_NO_FATAL_FAILURE(
        startLauncher(L"", (downloads / L"vextral.exe").wstring(), downloads.wstring()));
    ASSERT_NO_FATAL_FAILURE(connect());
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusIdle));
    EXPECT_TRUE(waitFor([&] { return edgeProcesses().empty(); })) << record();

    // The reset: asked, then the settings go and cmd restarts the launcher.
    HWND label = controlAt(window, 12, 12);
    ASSERT_NE(label, nullptr);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(label), STN_DBLCLK),
                 reinterpret_cast<LPARAM>(label));
    HWND question = launcher->topLevelWindow(L"#32770", L"Vextral");
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(launcher->waitForEnd(30000)) << "the restart's taskkill ended the launcher";
    HWND restarted = otherLauncherWindow(launcher->id());
    EXPECT_NE(restarted, nullptr) << "cmd started the launcher again";
    if (restarted) {
        DWORD restartedId = 0;
        GetWindowThreadProcessId(restarted, &restartedId);
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, restartedId)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    window = nullptr;

    const std::string runs = record();
    for (const char* planted : {"taskkill.exe", "cmd.exe", "ping.exe"}) {
        EXPECT_EQ(runs.find(planted), std::string::npos) << planted << " ran:\n" << runs;
    }
}

// A text value of the current user's registry, as any program of the user can set it; removed
// when the object goes.
class UserRegistryValue {
  public:
    UserRegistryValue(const wchar_t* key, const wchar_t* name, const std::wstring& text)
        : key_(key), name_(name) {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    ~UserRegistryValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_); }
    UserRegistryValue(const UserRegistryValue&) = delete;
    UserRegistryValue& operator=(const UserRegistryValue&) = delete;

  private:
    const wchar_t* key_;
    const wchar_t* name_;
};

// The edge sets its adapter's address with netsh through the C runtime's system(), which starts
// COMSPEC with /c, and cmd runs the AutoRun commands of the registry: all of them the user's to
// set, while the edge runs as administrator. A program the user names there (a copy of the fake
// edge, which records every run) never runs; the edge still sets its address, through our command
// shell and the system's cmd, and sees none of the user's own variables. (Wine's cmd runs no
// AutoRun at all; that the command shell adds /d is shown by its own tests.)
TEST_F(ConnectEndToEnd, TheUsersComspecAutoRunAndVariablesNeverReachTheEdge) {
    const fs::path planted = scratch / L"planted_shell.exe";
    fs::copy_file(connectPrograms().edge, planted);
    const std::wstring plantedCommand = L"\"" + planted.wstring() + L"\" autorun";
    const UserRegistryValue autoRun(L"Software\\Microsoft\\Command Processor", L"AutoRun",
                                    plantedCommand);
    const UserRegistryValue userComspec(L"Environment", L"COMSPEC", planted.wstring());
    // What the user's session makes of those values: the launcher's own environment.
    const ScopedEnvironment comspec(L"COMSPEC", planted.wstring());
    const ScopedEnvironment userVariable(L"VEXTRAL_PLANTED_BY_USER", L"1");

    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusIdle)) << status();

    const std::string runs = record();
    EXPECT_EQ(runs.find("planted_shell"), std::string::npos) << "the user's program ran:\n" << runs;
    EXPECT_EQ(runs.find("VEXTRAL_PLANTED_BY_USER"), std::string::npos) << runs;
    const std::string ownShell = "comspec: " + narrow(companionFolder()) + "cmd_vextral.exe";
    EXPECT_NE(runs.find(ownShell), std::string::npos) << runs;
    EXPECT_NE(runs.find("system: "), std::string::npos) << "the edge set no address:\n" << runs;
    EXPECT_EQ(runs.find("system: -1"), std::string::npos) << "its command shell did not start:\n"
                                                          << runs;
}

// A process named as the edge but started from anywhere else (the user's own build of n2n, say)
// is none of the launcher's business: the window does not take it for its edge, and neither a
// stop of the launcher's own edge nor the watch ends it.
TEST_F(ConnectEndToEnd, AnEdgeFromAnotherFolderIsNeitherAdoptedNorKilled) {
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    // Started beside the launcher's own edge, which holds the only TAP adapter meanwhile.
    const fs::path byHand = scratch / L"by_hand";
    fs::create_directories(byHand);
    fs::copy_file(connectPrograms().edge, byHand / wide(kEdgeName));
    // It brings a TAP adapter of its own: the launcher's edge holds the machine's only one.
    const ScopedEnvironment ownAdapter(
        L"VEXTRAL_FAKE_EDGE_ADAPTERS",
        L"{6A1B2C3D-0000-4000-8000-00000000BEEF} TAP-Windows Adapter V9 #2");
    ChildProcess edge(byHand / wide(kEdgeName), wide("-c handgroup -l " + server),
                      CREATE_NO_WINDOW);
    ASSERT_TRUE(edge.started());
    ASSERT_TRUE(waitFor([&] {
        return record().find("handgroup") != std::string::npos &&
               record().rfind("running") > record().find("handgroup");
    })) << record();

    // The stop ends the launcher's edge only, and the watch does not take the stranger for it.
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusIdle));
    const auto groupBoxEnabled = [&] {
        return IsWindowEnabled(controlAt(window, kGroupBox.x, kGroupBox.y)) != FALSE;
    };
    EXPECT_TRUE(waitFor(groupBoxEnabled));
    std::this_thread::sleep_for(std::chrono::milliseconds(kWatchTicksMs));
    EXPECT_TRUE(groupBoxEnabled()) << "the watch took the stranger for the launcher's edge";
    EXPECT_EQ(status(), kStatusIdle);
    EXPECT_FALSE(edge.endsWithin(0s)) << "the stranger was ended:\n" << record();
    EXPECT_EQ(edgeProcesses().size(), 1u);
}

// Saving the options: two lines are refused with a tip, one line restarts the running edge
// with it.
TEST_F(ConnectEndToEnd, SavingOptionsWhileRunningRestartsTheEdgeWithThem) {
    // An edge that stops on its management port is gone within a poll of this test, and
    // "正在重启……" with it: this edge leaves the port unanswered, so the stop takes the signal
    // tool and the kill, and the restart's look stays long enough to be seen.
    const ScopedEnvironment slowStop(L"VEXTRAL_FAKE_EDGE_MANAGEMENT", L"silent");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());

    press(kExtraParamsPicture);
    HWND options = launcher->topLevelWindow(L"VextralExtraParamsWindow", nullptr);
    ASSERT_NE(options, nullptr);
    const auto typeOptions = [&](const wchar_t* text) {
        SendMessageW(controlAt(options, kOptionsBox.x, kOptionsBox.y), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(text));
    };
    typeOptions(L"-r\r\n-v");
    click(options, kSavePicture.x, kSavePicture.y);
    EXPECT_TRUE(waitFor([] { return balloonShows("请将参数按一整行排列，参数间以空格区分"); }));
    EXPECT_TRUE(IsWindow(options)) << "the window stays for a correction";
    EXPECT_EQ(storedSetting(L"Param"), std::nullopt);
    EXPECT_EQ(connectionRuns().size(), 1u);

    // The save runs on the launcher's UI thread, which keeps serving while it waits for the
    // restart: post it and watch.
    typeOptions(L"-r -v");
    HWND save = controlAt(options, kSavePicture.x, kSavePicture.y);
    PostMessageW(options, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(save), STN_CLICKED),
                 reinterpret_cast<LPARAM>(save));
    EXPECT_TRUE(waitForStatus("正在重启……", 10000)) << status();
    EXPECT_TRUE(waitForStatus(kStatusConnected)) << status() << "\n" << record();
    EXPECT_EQ(storedSetting(L"Param"), "-r -v");
    EXPECT_FALSE(IsWindow(options));
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 2u) << record();
    EXPECT_TRUE(runs[1].ends_with(" -r -v")) << runs[1];
    EXPECT_EQ(edgeProcesses().size(), 1u);
}

// The latency probe through a running edge: a double-click on a peer measures its echo time. The
// private network answers 127.0.0.1 and drops the echoes to its silent address.
TEST_F(ConnectEndToEnd, ADoubleClickOnAPeerShowsItsEchoTime) {
    const std::string silent = narrow(testing::environmentSetting(L"VEXTRAL_TEST_SILENT_ADDRESS"));
    web.reply(L"edges",
              R"([{"ip4addr":"127.0.0.1/8","macaddr":"02:00:00:00:00:01","sockaddr":"127.0.0.1:1",)"
              R"("desc":"near","last_seen":"1700000000"},)"
              R"({"ip4addr":")" +
                  silent +
                  R"(/8","macaddr":"02:00:00:00:00:02",)"
                  R"("sockaddr":"127.0.0.1:2","desc":"silent","last_seen":"1700000000"}])");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    press(kPeersPicture);
    HWND peers = launcher->topLevelWindow(L"VextralPeerWindow", nullptr);
    ASSERT_NE(peers, nullptr);
    HWND list = childrenOf(peers).at(0).handle;
    ASSERT_TRUE(waitFor([&] { return listRows(list, 1).size() == 2; }));
    const auto probeRow = [&](int row) {
        const RECT place = rowPlace(list, row);
        doubleClick(list, {place.left + 20, (place.top + place.bottom) / 2});
    };

    probeRow(0);
    const std::string answered = waitForTip(std::regex(R"(\d+ms)"), 10000);
    EXPECT_FALSE(answered.empty()) << "no echo time shown";

    if (silent.empty()) {
        GTEST_SKIP() << "no packet filter here to silence an address";
    }
    const auto asked = std::chrono::steady_clock::now();
    probeRow(1);
    EXPECT_EQ(waitForTip(std::regex("失败"), 10000), "失败");
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, 400ms) << "the probe gave up before its half second";
    EXPECT_LE(waited, 5s);
}

// With an argument (the autostart entry's form) the launcher stays in the notification area and
// connects on its own once start-up and the server list are done.
TEST_F(ConnectEndToEnd, AnArgumentStartsItHiddenAndItConnectsOnItsOwn) {
    storeSetting(L"Name", "autogroup");
    launcher = std::make_unique<Launcher>(L" -auto", temporaryDirectory);
    window = launcher->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitForStatus(kStatusConnected, 60000)) << status() << "\n" << record();
    EXPECT_FALSE(IsWindowVisible(window) && !IsIconic(window)) << "the window showed";
    const std::vector<std::string> runs = connectionRuns();
    ASSERT_EQ(runs.size(), 1u) << record();
    EXPECT_NE(runs[0].find(" -c autogroup"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find(" -l " + server), std::string::npos) << runs[0];
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vextral::takeConnectPrograms(argc, argv);
    return RUN_ALL_TESTS();
}
