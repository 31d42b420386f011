// The run core as the service "Vextral": vextral.exe (its simulation build, which carries the
// fake edge) installed with the service manager and started as the service, reached over its
// pipe by a client whose token holds Administrators for deny only (UAC's filtered token), against
// the loopback supernode in the private network run_e2e_tests.sh --tap-adapter makes.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/extra_options_editor_win.h"
#include "core/unique_handle_win.h"
#include "e2e/connect_session_win.h"
#include "e2e/installed_service_win.h"
#include "main_window/main_menu.h"
#include "run_core/core_orders.h"
#include "run_core/core_pipe_client_win.h"
#include "run_core/run_core_service_win.h"
#include "run_core/service_process_id_win.h"
#include "support/filtered_token_win.h"

namespace vextral {
namespace {

UniqueSid administratorsSid() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                             0, 0, 0, 0, 0, 0, &administrators);
    return UniqueSid(administrators);
}

// Whether the process's token holds Administrators for deny only.
bool holdsAdministratorsForDenyOnly(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return false;
    }
    const UniqueHandle tokenOwner(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
        return false;
    }
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    const UniqueSid administrators = administratorsSid();
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        if (EqualSid(groups->Groups[i].Sid, administrators.get())) {
            return (groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) != 0 &&
                   (groups->Groups[i].Attributes & SE_GROUP_ENABLED) == 0;
        }
    }
    return false;
}

DWORD parentOf(DWORD processId) {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == processId) {
            return entry.th32ParentProcessID;
        }
    }
    return 0;
}

// Runs `work` on this thread with UAC's filtered token: Administrators for deny only.
template <typename Work>
auto asFilteredAdministrator(Work work) {
    const UniqueHandle impersonation = testing::filteredToken(TokenImpersonation);
    EXPECT_TRUE(impersonation && SetThreadToken(nullptr, impersonation.get()));
    auto result = work();
    RevertToSelf();
    return result;
}

// The value "Vextral" of the user's Run key, when there is one.
std::optional<std::wstring> userRunValue() {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                     L"Vextral", RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(text);
}

// A window's connection to the service: what it has heard of the run so far.
struct CoreListener {
    std::unique_ptr<CorePipeClient> client;
    RunCoreState state;
    std::string log;
    std::string lastRefusal;

    // Reads what arrives until the state is as wanted, or the time is up.
    bool waitFor(const std::function<bool(const RunCoreState&)>& wanted, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!wanted(state)) {
            if (std::chrono::steady_clock::now() > end || !client->isConnected()) {
                return false;
            }
            const std::optional<CoreMessage> message = client->receive(200);
            if (!message) {
                continue;
            }
            if (message->type == CoreMessageType::State) {
                state = decodeRunCoreState(message->payload).value_or(state);
            } else if (message->type == CoreMessageType::LogLines) {
                const std::optional<RunLogChange> change = decodeRunLogChange(message->payload);
                if (change) {
                    log = change->replace ? change->text : log + change->text;
                }
            } else if (message->type == CoreMessageType::Refusal) {
                lastRefusal = decodeText(message->payload).value_or("");
            }
        }
        return true;
    }
};

CoreListener connectAsFilteredAdministrator() {
    CoreListener listener;
    listener.client = asFilteredAdministrator([] {
        return CorePipeClient::connect(kCorePipeName, serviceProcessId(kCoreServiceName), 5000);
    });
    return listener;
}

// A program of the user that opens the pipe and sends what no window sends; null when it could
// not.
UniqueHandle openRawPipe() {
    HANDLE pipe =
        CreateFileW(kCorePipeName, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING,
                    SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    return UniqueHandle(pipe == INVALID_HANDLE_VALUE ? nullptr : pipe);
}

TEST(CoreServiceEndToEnd, AFilteredAdministratorConnectsAndStopsThroughTheService) {
    ConnectSession session;
    session.prepare();
    InstalledService service;
    ASSERT_NE(service.handle(), nullptr) << "service not created: " << GetLastError();
    ASSERT_TRUE(service.start()) << "the service manager never showed the service running";
    ASSERT_NE(serviceProcessId(kCoreServiceName), 0u);

    // Programs of the user that misbehave on the pipe: one silent, one sending garbage, one
    // claiming a huge message. None of them keeps the service from serving the window.
    const UniqueHandle silent(openRawPipe());
    const UniqueHandle garbage(openRawPipe());
    const UniqueHandle flood(openRawPipe());
    DWORD written = 0;
    if (garbage) {
        WriteFile(garbage.get(), "GET / HTTP/1.1\r\n\r\n", 18, &written, nullptr);
    }
    if (flood) {
        const char header[] = {'\x00', '\x00', '\x00', '\x10', '\x02'};
        WriteFile(flood.get(), header, sizeof(header), &written, nullptr);
    }

    CoreListener window = connectAsFilteredAdministrator();
    ASSERT_NE(window.client, nullptr) << "the window could not reach the service";
    ASSERT_TRUE(window.waitFor([](const RunCoreState& s) { return !s.status.empty(); }, 10000));
    EXPECT_EQ(window.state.status, kStatusIdle);
    EXPECT_FALSE(window.state.running);

    ASSERT_TRUE(
        window.client->send(encodeConnectOrder({session.server, "servicegroup", true, "", false})));
    EXPECT_TRUE(window.waitFor(
        [](const RunCoreState& s) { return s.running && s.status == kStatusConnected; }, 30000))
        << "status: " << window.state.status << ", refusal: " << window.lastRefusal;
    EXPECT_EQ(edgeProcesses().size(), 1u);

    // A second window hears the same run, and the run log it holds.
    CoreListener second = connectAsFilteredAdministrator();
    ASSERT_NE(second.client, nullptr);
    EXPECT_TRUE(second.waitFor([](const RunCoreState& s) { return s.running; }, 10000));
    EXPECT_TRUE(waitUntil(10000, [&] {
        second.waitFor([](const RunCoreState&) { return false; }, 200);
        return !second.log.empty();
    })) << "no run log reached the second window";

    ASSERT_TRUE(window.client->send({CoreMessageType::Stop, ""}));
    EXPECT_TRUE(window.waitFor(
        [](const RunCoreState& s) { return !s.running && !s.busy && s.status == kStatusIdle; },
        30000))
        << "status: " << window.state.status;
    EXPECT_TRUE(waitUntil(10000, [] { return edgeProcesses().empty(); }));
    session.finish();
}

TEST(CoreServiceEndToEnd, AnEdgeLeftRunningByOneServiceIsAdoptedByTheNext) {
    ConnectSession session;
    session.prepare();
    InstalledService service;
    ASSERT_NE(service.handle(), nullptr);
    ASSERT_TRUE(service.start());
    {
        CoreListener window = connectAsFilteredAdministrator();
        ASSERT_NE(window.client, nullptr);
        ASSERT_TRUE(window.client->send(
            encodeConnectOrder({session.server, "servicegroup", true, "", false})));
        ASSERT_TRUE(window.waitFor(
            [](const RunCoreState& s) { return s.status == kStatusConnected; }, 30000));
    }
    // An update stops the service and starts the new one: the edge runs on and is adopted.
    ASSERT_TRUE(service.stop());
    ASSERT_EQ(edgeProcesses().size(), 1u) << "the edge ended with its service";
    ASSERT_TRUE(service.start());
    CoreListener window = connectAsFilteredAdministrator();
    ASSERT_NE(window.client, nullptr);
    EXPECT_TRUE(window.waitFor([](const RunCoreState& s) { return s.running; }, 10000))
        << "status: " << window.state.status;

    ASSERT_TRUE(window.client->send({CoreMessageType::Stop, ""}));
    EXPECT_TRUE(window.waitFor([](const RunCoreState& s) { return !s.running && !s.busy; }, 30000));
    EXPECT_TRUE(waitUntil(10000, [] { return edgeProcesses().empty(); }));
    session.finish();
}

// The installed program: the window runs with the user's filtered token, asks for no elevation,
// and the service runs the edge. "退出" leaves the edge running; the next window shows it and stops
// it.
TEST(CoreServiceEndToEnd, TheWindowWithAFilteredTokenConnectsThroughTheService) {
    ConnectSession session;
    session.prepare();
    InstalledService service;
    ASSERT_NE(service.handle(), nullptr);
    ASSERT_TRUE(service.start());
    const DWORD serviceId = serviceProcessId(kCoreServiceName);

    // The settings key is the administrators': the window reads its form's values through the
    // service, and stores what its controls store through it.
    storeSetting(L"Name", "storedgroup");
    storeSetting(L"P2P", "yes");
    storeSetting(L"Param", "-k 908172 -r");
    const UniqueHandle token = testing::filteredToken();
    ASSERT_TRUE(token);
    ASSERT_NO_FATAL_FAILURE(session.startLauncher(L"", L"", L"", token.get()));
    EXPECT_EQ(session.text(kGroupBox), "storedgroup");
    HWND forceRelay = controlAt(session.window, 12, 166);  // 强制中转
    ASSERT_NE(forceRelay, nullptr);
    SendMessageW(forceRelay, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitUntil(10000, [] { return storedSetting(L"P2P") == "no"; }))
        << storedSetting(L"P2P").value_or("(none)");
    EXPECT_TRUE(holdsAdministratorsForDenyOnly(session.launcher->process()))
        << "the window runs with an administrator's full token";
    // 开机自启: the window goes into the user's Run key (hidden, auto mode), and the service is
    // told to connect at boot by itself.
    PostMessageW(session.window, WM_COMMAND, menu::kAutostart, 0);
    EXPECT_TRUE(waitUntil(10000, [] { return storedSetting(L"ConnectAtBoot") == "yes"; }));
    EXPECT_EQ(userRunValue(), L"\"" + programPath() + L"\" auto");
    PostMessageW(session.window, WM_COMMAND, menu::kAutostart, 0);
    EXPECT_TRUE(waitUntil(10000, [] { return storedSetting(L"ConnectAtBoot") == "no"; }));
    EXPECT_EQ(userRunValue(), std::nullopt);

    // The extra options may hold the VPN key: this unelevated window neither shows nor sets them.
    // Its press starts a copy of the program for them alone, with the verb "runas": Windows asks
    // the user and elevates it. Wine elevates only a token linked to a full one, not this test's
    // filtered token, so here the copy runs unelevated and says that it needs the rights.
    session.press(kExtraParamsPicture);
    HWND refusal = nullptr;
    EXPECT_TRUE(waitUntil(10000, [&] {
        refusal = FindWindowW(L"#32770", L"Vextral");
        return refusal != nullptr && messageText(refusal) == "请使用管理员权限运行本程序";
    }));
    if (refusal != nullptr) {
        DWORD copyId = 0;
        GetWindowThreadProcessId(refusal, &copyId);
        EXPECT_NE(copyId, GetProcessId(session.launcher->process()));
        PostMessageW(refusal, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(FindWindowW(L"VextralExtraParamsWindow", nullptr), nullptr);
    // The elevated copy, as UAC's prompt starts it: the key masked in its window, and what is
    // saved goes through the service, the masked key given back.
    {
        Launcher editor{L" " + std::wstring(kExtraOptionsSwitch)};
        HWND options = editor.topLevelWindow(L"VextralExtraParamsWindow", nullptr);
        ASSERT_NE(options, nullptr);
        HWND box = controlAt(options, kOptionsBox.x, kOptionsBox.y);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(windowText(box), "-k ******** -r");
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-k ******** -r -v"));
        click(options, kSavePicture.x, kSavePicture.y);
        EXPECT_TRUE(editor.waitForEnd(10000));
        EXPECT_EQ(editor.exitCode(), 0u);
    }
    EXPECT_EQ(storedSetting(L"Param"), "-k 908172 -r -v");

    ASSERT_NO_FATAL_FAILURE(session.connect());
    const std::vector<DWORD> edges = edgeProcesses();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(parentOf(edges[0]), serviceId) << "the window, not the service, started the edge";
    EXPECT_FALSE(session.showsIdleControls());

    // 退出: asked whether to leave the edge running, yes; the edge runs on.
    PostMessageW(session.window, WM_COMMAND, menu::kExit, 0);
    HWND question = session.launcher->topLevelWindow(L"#32770", L"Vextral");
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(session.launcher->waitForEnd(20000));
    EXPECT_EQ(edgeProcesses(), edges);

    // A new window shows the run (its server box stays disabled, as while any run is on), and
    // its press stops it.
    session.launcher =
        std::make_unique<Launcher>(L"", session.temporaryDirectory, L"", L"", token.get());
    session.window = session.launcher->window();
    ASSERT_NE(session.window, nullptr);
    EXPECT_TRUE(session.waitForStatus(kStatusConnected, 10000)) << session.status();
    EXPECT_FALSE(session.showsIdleControls());
    session.press(kStartButton);
    EXPECT_TRUE(session.waitForStatus(kStatusIdle)) << session.status();
    EXPECT_TRUE(waitUntil(10000, [] { return edgeProcesses().empty(); }));
    EXPECT_TRUE(waitUntil(10000, [&] { return session.showsIdleControls(); }));
    session.finish();
}

// The installed program as a user starts it: the service running, the window with UAC's filtered
// token.
void startInstalled(ConnectSession& session, InstalledService& service) {
    ASSERT_NE(service.handle(), nullptr);
    ASSERT_TRUE(service.start());
    const UniqueHandle token = testing::filteredToken();
    ASSERT_TRUE(token);
    ASSERT_NO_FATAL_FAILURE(session.startLauncher(L"", L"", L"", token.get()));
}

// Any other server's peers are known to the running edge only: installed, the window asks the
// service, which asks its edge. The fake edge knows no other edge in the group.
TEST(CoreServiceEndToEnd, TheRunningEdgesPeersComeThroughTheService) {
    ConnectSession session;
    session.prepare();
    session.server = "127.0.0.1:" + std::to_string(session.supernode.port());
    session.web.reply(L"server_list", listOf(session.server));
    InstalledService service;
    ASSERT_NO_FATAL_FAILURE(startInstalled(session, service));

    // No edge runs: the refusal stays.
    session.press(kPeersPicture);
    EXPECT_TRUE(waitUntil(
        5000, [] { return balloonShows("该功能暂时仅支持软件内置服务器及部分付费服务器"); }));

    ASSERT_NO_FATAL_FAILURE(session.connect());
    session.press(kPeersPicture);
    EXPECT_TRUE(waitUntil(10000, [] { return balloonShows("未发现 testgroup 小组下的用户"); }))
        << "the service's edge was not asked";
    session.finish();
}

// The service goes (stopped, or ended and restarted by the service manager): the window says so,
// finds the service again once it is back, and works on.
TEST(CoreServiceEndToEnd, TheWindowFindsTheServiceAgainAfterItsRestart) {
    ConnectSession session;
    session.prepare();
    InstalledService service;
    ASSERT_NO_FATAL_FAILURE(startInstalled(session, service));
    EXPECT_TRUE(session.waitForStatus(kStatusIdle, 10000)) << session.status();

    ASSERT_TRUE(service.stop());
    EXPECT_TRUE(waitUntil(10000, [] { return balloonShows("无法连接 Vextral 服务"); }));
    EXPECT_FALSE(IsWindowEnabled(controlAt(session.window, kStartButton.x, kStartButton.y)))
        << "nothing can be ordered while the service is gone";
    ASSERT_TRUE(service.start());
    EXPECT_TRUE(waitUntil(10000, [&] {
        return IsWindowEnabled(controlAt(session.window, kStartButton.x, kStartButton.y));
    })) << "the window did not find the service again";
    ASSERT_NO_FATAL_FAILURE(session.connect());
    EXPECT_EQ(parentOf(edgeProcesses().at(0)), serviceProcessId(kCoreServiceName));
    session.finish();
}

// With 开机自启 on, the service connects by itself when it starts, before any window, with the
// settings of the last connect.
TEST(CoreServiceEndToEnd, WithAutostartOnTheServiceConnectsByItself) {
    ConnectSession session;
    session.prepare();
    storeSetting(L"ServerLast", session.server);
    storeSetting(L"Name", "bootgroup");
    storeSetting(L"ConnectAtBoot", "yes");
    InstalledService service;
    ASSERT_NE(service.handle(), nullptr);
    ASSERT_TRUE(service.start());
    CoreListener window = connectAsFilteredAdministrator();
    ASSERT_NE(window.client, nullptr);
    EXPECT_TRUE(window.waitFor(
        [](const RunCoreState& s) { return s.running && s.status == kStatusConnected; }, 30000))
        << "status: " << window.state.status;
    ASSERT_TRUE(window.client->send({CoreMessageType::Stop, ""}));
    EXPECT_TRUE(window.waitFor([](const RunCoreState& s) { return !s.running && !s.busy; }, 30000));
    EXPECT_TRUE(waitUntil(10000, [] { return edgeProcesses().empty(); }));
    storeSetting(L"ConnectAtBoot", "");
    session.finish();
}

TEST(CoreServiceEndToEnd, NobodyButTheServiceManagerStartsTheService) {
    // Started by hand with the service's switch, the program serves nothing and ends.
    testing::ChildProcess program(programPath(), kCoreServiceSwitch, DETACHED_PROCESS);
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.endsWithin(std::chrono::seconds(20)));
    EXPECT_EQ(serviceProcessId(kCoreServiceName), 0u);
    const UniqueHandle pipe(openRawPipe());
    EXPECT_FALSE(pipe) << "a pipe was served without the service";
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vextral::takeConnectPrograms(argc, argv);
    return RUN_ALL_TESTS();
}
