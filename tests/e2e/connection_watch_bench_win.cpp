// The connection watch's two figures under Wine (scripts/bench-watch runs it):
// - how long after the edge registers again, following a loss of its supernode, the window
//   shows " 连接成功！点此查看日志" again;
// - what the launcher costs a core while it rests, without a run and during one (the watch asks
//   the edge's management port all run long).
// Installed, the service holds the run: the share of a core at rest, without a run and during one,
// of the window (started with a filtered token) and of the service, each on its own.
// The CPU time is the Linux process's that runs the launcher (utime and stime of /proc/PID/stat):
// Wine 8 gives no times for another process.
#include "e2e/edge_run_fixture_win.h"
#include "e2e/installed_service_win.h"
#include "e2e/process_figures_win.h"
#include "support/filtered_token_win.h"
#include "support/loopback_udp_win.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vextral {
namespace {

using namespace edge_e2e;

int lossCount = 5;
int restSeconds = 60;

double seconds(std::chrono::steady_clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

// The share of one core that process `linuxId` used over `rest`.
double coreShareOver(long linuxId, std::chrono::seconds rest) {
    const double cpuBefore = linuxCpuSeconds(linuxId);
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(rest);
    const double cpuAfter = linuxCpuSeconds(linuxId);
    return (cpuAfter - cpuBefore) / seconds(std::chrono::steady_clock::now() - began);
}

// The shares of one core that each of the processes used over the same `rest`.
std::vector<double> coreSharesOver(const std::vector<long>& linuxIds, std::chrono::seconds rest) {
    std::vector<double> before;
    for (long id : linuxIds) {
        before.push_back(linuxCpuSeconds(id));
    }
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(rest);
    const double elapsed = seconds(std::chrono::steady_clock::now() - began);
    std::vector<double> shares;
    for (std::size_t i = 0; i < linuxIds.size(); ++i) {
        shares.push_back((linuxCpuSeconds(linuxIds[i]) - before[i]) / elapsed);
    }
    return shares;
}

class ConnectionWatchBench : public ConnectEndToEnd {};

TEST_F(ConnectionWatchBench, InstalledWindowAndServiceAtRest) {
    const int port = testing::LoopbackUdpSocket().port();
    const Supernode supernode(scratch, port);
    server = "127.0.0.1:" + std::to_string(port);
    web.reply(L"server_list", listOf(server));
    InstalledService service;
    ASSERT_NE(service.handle(), nullptr);
    ASSERT_TRUE(service.start());
    const UniqueHandle token = testing::filteredToken();
    ASSERT_TRUE(token);
    ASSERT_NO_FATAL_FAILURE(startLauncher(L"", L"", L"", token.get()));
    const long windowId = linuxProcessId(programPath(), "");
    const long serviceId = linuxProcessId(programPath(), std::string("--service") + '\0');
    ASSERT_NE(windowId, 0) << "the window's Linux process was not found";
    ASSERT_NE(serviceId, 0) << "the service's Linux process was not found";

    std::this_thread::sleep_for(std::chrono::seconds(20));
    const std::vector<double> withoutRun =
        coreSharesOver({windowId, serviceId}, std::chrono::seconds(restSeconds));
    ASSERT_NO_FATAL_FAILURE(connect());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::vector<double> duringRun =
        coreSharesOver({windowId, serviceId}, std::chrono::seconds(restSeconds));
    std::printf(
        "installed, %d s at rest each:\n"
        "  window at rest without a run:  %.2f %% of a core\n"
        "  service at rest without a run: %.2f %% of a core\n"
        "  window at rest during a run:   %.2f %% of a core\n"
        "  service at rest during a run:  %.2f %% of a core\n",
        restSeconds, withoutRun[0] * 100, withoutRun[1] * 100, duringRun[0] * 100,
        duringRun[1] * 100);
    finish();
}

TEST_F(ConnectionWatchBench, RegistrationToWindowAndRestingCost) {
    // As the management tests run it: registered every second, a loss told after three requests
    // 1.5 s apart.
    const ScopedEnvironment retry(L"VEXTRAL_FAKE_EDGE_RETRY_MS", L"1500");
    const ScopedEnvironment reregister(L"VEXTRAL_FAKE_EDGE_REGISTER_MS", L"1000");
    const int port = testing::LoopbackUdpSocket().port();
    auto restarting = std::make_unique<Supernode>(scratch, port);
    server = "127.0.0.1:" + std::to_string(port);
    web.reply(L"server_list", listOf(server));
    storeSetting(L"AutoIP", "no");
    storeSetting(L"IP", "10.135.89.20");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    const long linuxId = linuxProcessId(programPath());
    ASSERT_NE(linuxId, 0) << "the launcher's Linux process was not found";

    // Start-up's jobs (the server list, the version check, the TAP check) end well before.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double withoutRun = coreShareOver(linuxId, std::chrono::seconds(restSeconds));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitForStatus(kStatusConnected, 10000)) << status();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double duringRun = coreShareOver(linuxId, std::chrono::seconds(restSeconds));

    std::vector<double> shownAfter;
    for (int loss = 1; loss <= lossCount; ++loss) {
        restarting.reset();
        ASSERT_TRUE(waitForStatus(kStatusFailed, 30000)) << status() << "\n" << record();
        const std::size_t before = record().size();
        // The port file still names the port: the supernode that comes back writes it again.
        fs::remove(scratch / (L"supernode_port" + std::to_wstring(port) + L".txt"));
        restarting = std::make_unique<Supernode>(scratch, port);
        ASSERT_TRUE(waitFor(
            [&] { return record().find("registered again", before) != std::string::npos; }, 30000))
            << record();
        const auto registered = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitForStatus(kStatusConnected, 15000)) << status();
        shownAfter.push_back(seconds(std::chrono::steady_clock::now() - registered) * 1000);
        std::printf("  loss %d: the window showed the success %.0f ms after the registration\n",
                    loss, shownAfter.back());
        std::fflush(stdout);
    }

    std::sort(shownAfter.begin(), shownAfter.end());
    std::printf(
        "connection watch under Wine, %d losses of the supernode, %d s at rest each:\n"
        "  registration to the window's success: median %.0f ms, min %.0f ms, max %.0f ms\n"
        "  launcher at rest without a run: %.2f %% of a core\n"
        "  launcher at rest during a run:  %.2f %% of a core\n",
        lossCount, restSeconds, shownAfter[shownAfter.size() / 2], shownAfter.front(),
        shownAfter.back(), withoutRun * 100, duringRun * 100);
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (vextral::takeConnectPrograms(argc, argv) && argc > 5) {
        vextral::lossCount = std::max(1, std::atoi(argv[4]));
        vextral::restSeconds = std::max(1, std::atoi(argv[5]));
    }
    return RUN_ALL_TESTS();
}
