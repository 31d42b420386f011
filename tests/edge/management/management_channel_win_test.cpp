// The management client over real UDP on 127.0.0.1 under Wine, against a port this test serves
// itself: a whole reply, nothing listening, a silent port and a flood without an end.
#include "edge/management/management_channel_win.h"

#include "core/edge_runs.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/unique_handle_win.h"
#include "support/datagram_win.h"
#include "support/loopback_udp_win.h"

namespace vextral {
namespace {

using namespace std::chrono_literals;

// A UDP port on 127.0.0.1 served by a thread of this test: each request datagram is handed to
// `answer` with a way to send back, until the object goes.
class LoopbackPort {
  public:
    using Send = std::function<void(const std::string&)>;

    explicit LoopbackPort(std::function<void(const std::string& request, const Send& send)> answer)
        : answer_(std::move(answer)) {
        // A system thread: short-lived std::threads hang under Wine's winpthreads.
        thread_.reset(CreateThread(nullptr, 0, &LoopbackPort::threadStart, this, 0, nullptr));
    }
    ~LoopbackPort() {
        stop_ = true;
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    std::uint16_t port() const { return socket_.port(); }

  private:
    // A named function: on 32-bit Windows a thread's start must be stdcall, which a lambda is not.
    static DWORD WINAPI threadStart(void* self) {
        static_cast<LoopbackPort*>(self)->serve();
        return 0;
    }

    void serve() {
        while (!stop_) {
            const auto request = testing::receiveDatagram(socket_.get(), 50);
            if (!request) {
                continue;
            }
            answer_(request->bytes, [&](const std::string& datagram) {
                testing::answerDatagram(socket_.get(), *request, datagram);
            });
        }
    }

    std::function<void(const std::string&, const Send&)> answer_;
    testing::LoopbackUdpSocket socket_;
    std::atomic<bool> stop_{false};
    UniqueHandle thread_;
};

std::string tagOf(const std::string& request) {
    const std::size_t start = request.find(' ') + 1;
    return request.substr(start, request.find_first_of(": ", start) - start);
}

// A run of an edge started with "-r -t PORT" and the launcher's password for it.
EdgeRun runOn(std::uint16_t port) {
    EdgeRun run;
    run.extraParams = "-r -t " + std::to_string(port);
    run.managementPassword = "Pw0fTheRun";
    return run;
}

TEST(ManagementChannelTest, AWholeReplyFromThePortOfTheOptions) {
    std::string asked;
    LoopbackPort edge([&](const std::string& request, const LoopbackPort::Send& send) {
        asked = request;
        const std::string tag = tagOf(request);
        send("{\"_tag\":\"other\",\"_type\":\"end\"}");
        send("{\"_tag\":\"" + tag + "\",\"_type\":\"begin\",\"cmd\":\"edges\"}\n");
        send("{\"_tag\":\"" + tag +
             "\",\"_type\":\"row\",\"mode\":\"p2p\",\n\"desc\":\"hostB\"}\n");
        send("{\"_tag\":\"" + tag + "\",\"_type\":\"end\"}\n");
    });
    ManagementClient client(openManagementChannel, 70);
    const ManagementReply reply = client.ask(runOn(edge.port()), ManagementAccess::Read, "edges");
    EXPECT_EQ(reply.outcome, ManagementOutcome::Answered);
    ASSERT_EQ(reply.rows.size(), 1u);
    EXPECT_EQ(reply.rows[0].getText("desc"), "hostB");
    EXPECT_EQ(asked, "r 70:1:Pw0fTheRun edges");
}

// Every failure comes back within about the time limit: never a hang.
TEST(ManagementChannelTest, NothingListeningASilentPortAndAFloodEachEndInTime) {
    std::uint16_t unused = 0;
    {
        LoopbackPort closed([](const std::string&, const LoopbackPort::Send&) {});
        unused = closed.port();
    }
    LoopbackPort silent([](const std::string&, const LoopbackPort::Send&) {});
    LoopbackPort flood([](const std::string& request, const LoopbackPort::Send& send) {
        const std::string row = "{\"_tag\":\"" + tagOf(request) + "\",\"_type\":\"row\"}";
        const auto end = std::chrono::steady_clock::now() + 1500ms;
        while (std::chrono::steady_clock::now() < end) {
            send(row);
        }
    });
    struct Case {
        const char* name;
        std::uint16_t port;
        std::vector<ManagementOutcome> outcomes;  // what Windows and Wine may tell
    };
    const Case cases[] = {
        // Windows tells a refused datagram; a system that does not leaves a silence.
        {"nothing listening",
         unused,
         {ManagementOutcome::NotListening, ManagementOutcome::NoAnswer}},
        {"a silent port", silent.port(), {ManagementOutcome::NoAnswer}},
        {"rows without an end", flood.port(), {ManagementOutcome::CutShort}},
    };
    ManagementClient client(openManagementChannel, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asked = std::chrono::steady_clock::now();
        const ManagementReply reply = client.ask(runOn(c.port), ManagementAccess::Write, "stop");
        const auto took = std::chrono::steady_clock::now() - asked;
        std::printf("%s: outcome %d after %lld ms\n", c.name, static_cast<int>(reply.outcome),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), reply.outcome), c.outcomes.end())
            << static_cast<int>(reply.outcome);
        EXPECT_LE(took, 3s) << "it waited past its time limit";
        if (reply.outcome != ManagementOutcome::NotListening) {
            EXPECT_GE(took, 900ms) << "it gave up before its time limit";
        }
    }
}

}  // namespace
}  // namespace vextral
