/*
 * Runs the pipe server and its clients against each other within one process, over real named
 * pipes. The fixture starts the server with the handlers of ServerLog, which record each message
 * with its caller and answer a Connect with a Refusal that names its group; a client that gets
 * this answer back counts as served. The handlers run on other threads than the test, so tests
 * wait on the log or poll the client count before they judge. Clients that break the protocol are
 * raw pipe handles fed with bytes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/unique_handle_win.h"
#include "run_core/caller_rights.h"
#include "run_core/core_fields.h"
#include "run_core/core_orders.h"
#include "run_core/core_pipe_client_win.h"
#include "run_core/core_pipe_server_win.h"
#include "run_core/pipe_io_win.h"
#include "run_core/service_process_id_win.h"
#include "support/filtered_token_win.h"

namespace vextral {
namespace {

// Bounds on how long a test waits for the other end; never what it measures.
constexpr unsigned kWaitMs = 10000;
// Short limits, so that the server drops a misbehaving client soon.
constexpr unsigned kShortLimitMs = 300;

// The process id keeps test runs that overlap apart, the counter the tests within one run: process
// 4120 gets names ending in 4120-1, then 4120-2.
std::wstring uniquePipeName() {
    static int count = 0;
    return L"\\\\.\\pipe\\VextralTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++count);
}

bool isWine() {
    // Wine's ntdll exports wine_get_version and that of Windows does not, so the export tells the
    // two apart.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ConnectOrder orderFor(const std::string& group) {
    return ConnectOrder{"sn.example.net:7777", group, true, "", false};
}

// What the server's handlers saw. Every Connect is answered with a Refusal that names its group.
class ServerLog {
  public:
    // The handler holds a bare pointer to this log, so the log has to outlive every server that
    // was given it.
    CorePipeServer::MessageHandler messageHandler() {
        return [this](const std::shared_ptr<CorePipeConnection>& connection,
                      const CoreMessage& message) {
            {
                const std::lock_guard lock(mutex_);
                // Recorded before the answer goes out, so a test whose client has its Refusal can
                // read the log at once and find the order in it.
                seen_.push_back({connection->id(), message, connection->caller()});
            }
            // The lock has been released by now: a woken test does not run straight into it, and a
            // slow send cannot keep tests from reading the log.
            changed_.notify_all();
            if (message.type == CoreMessageType::Connect) {
                const std::optional<ConnectOrder> order = decodeConnectOrder(message.payload);
                // An order that cannot be decoded is still answered, with "no ?", so the client is
                // not left waiting for its time limit.
                connection->send(
                    encodeText(CoreMessageType::Refusal, "no " + (order ? order->group : "?")));
            }
        };
    }

    CorePipeServer::ConnectionHandler goneHandler() {
        return [this](const std::shared_ptr<CorePipeConnection>& connection) {
            {
                const std::lock_guard lock(mutex_);
                gone_.push_back(connection->id());
            }
            changed_.notify_all();
        };
    }

    struct Seen {
        std::uint64_t connection;
        CoreMessage message;
        CallerIdentity caller;
    };

    // Waits until `count` messages of the kind have arrived; what arrived of it.
    std::vector<Seen> waitForMessages(CoreMessageType type, std::size_t count) {
        std::unique_lock lock(mutex_);
        // The result of the wait is dropped on purpose of the return value: after a timeout the
        // caller gets the messages there are, perhaps too few, and has to check their number. The
        // condition runs with the lock held.
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                          [&] { return ofType(type).size() >= count; });
        return ofType(type);
    }

    // Gives the ids of all connections that have ended so far, which may be more than the count
    // waited for, or fewer after a timeout.
    std::vector<std::uint64_t> waitForGone(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                          [&] { return gone_.size() >= count; });
        return gone_;
    }

    // Does not wait, so it suits only a test that already knows its messages have arrived.
    std::vector<Seen> all() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    // The caller must hold mutex_. Locking it here again would deadlock, since std::mutex cannot
    // be taken twice by one thread.
    std::vector<Seen> ofType(CoreMessageType type) const {
        std::vector<Seen> found;
        std::copy_if(seen_.begin(), seen_.end(), std::back_inserter(found),
                     [&](const Seen& seen) { return seen.message.type == type; });
        return found;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::vector<std::uint64_t> gone_;
};

class CorePipeTest : public ::testing::Test {
  protected:
    // Sets the name, the client cap and both time limits, and leaves the other settings alone, so
    // a test may change those before it calls this. The name stays in settings_, where clients and
    // further servers of the test pick it up.
    bool startServer(int maxClients = 8, unsigned limitMs = kWaitMs) {
        settings_.pipeName = uniquePipeName();
        settings_.maxClients = maxClients;
        settings_.firstMessageTimeoutMs = limitMs;
        settings_.messageTimeoutMs = limitMs;
        return server_.start(settings_, log_.messageHandler(), log_.goneHandler());
    }

    std::unique_ptr<CorePipeClient> connectClient(unsigned timeoutMs = kWaitMs) {
        // The server runs in this very process, so the process id the client is told to expect is
        // our own.
        return CorePipeClient::connect(settings_.pipeName, GetCurrentProcessId(), timeoutMs);
    }

    // A client of our own making that speaks no protocol: it sends what the test gives it. Like
    // any client it waits while the server has no instance listening (between two clients).
    UniqueHandle connectRaw() {
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        for (;;) {
            const HANDLE pipe =
                CreateFileW(settings_.pipeName.c_str(), GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
            if (pipe != INVALID_HANDLE_VALUE) {
                return UniqueHandle(pipe);
            }
            // Only a busy pipe is worth another try; with any other error, such as a missing pipe,
            // waiting would just hide the cause. GetLastError comes first, before another call can
            // change its value.
            if (GetLastError() != ERROR_PIPE_BUSY || GetTickCount64() > deadline) {
                return nullptr;
            }
            Sleep(10);
        }
    }

    // Sends a Connect and waits for its Refusal: the client is served.
    static bool isServed(CorePipeClient& client, const std::string& group) {
        // Takes the very next message as the answer, so a broadcast the client has not read yet
        // would make this return false. Read such messages before calling it.
        if (!client.send(encodeConnectOrder(orderFor(group)))) {
            return false;
        }
        const std::optional<CoreMessage> answer = client.receive(kWaitMs);
        return answer && answer->type == CoreMessageType::Refusal &&
               decodeText(answer->payload) == "no " + group;
    }

    // Polls, because a connection is taken up and given back on the server's side some time after
    // the client's call has returned.
    bool waitForClientCount(int count) {
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        while (server_.clientCount() != count) {
            if (GetTickCount64() > deadline) {
                return false;
            }
            Sleep(10);
        }
        return true;
    }

    // The order matters: the server is destroyed before the log its handlers write to.
    CorePipeServerSettings settings_;
    ServerLog log_;
    CorePipeServer server_;
};

// Whether the server has dropped the raw client: its read ends with the pipe broken, not with
// data or by running out of time.
bool isDropped(HANDLE raw) {
    char byte = 0;
    DWORD got = 0;
    return readPipe(raw, &byte, 1, kWaitMs, nullptr, got) == PipeIoOutcome::Broken;
}

// Compares both flags, so a group that is present in another state does not count. This is what
// tells an enabled administrators group from a deny-only one.
bool hasGroup(const CallerIdentity& caller, const char* sid, bool enabled, bool denyOnly) {
    return std::any_of(
        caller.tokenGroups.begin(), caller.tokenGroups.end(), [&](const CallerGroup& group) {
            return group.sid == sid && group.enabled == enabled && group.denyOnly == denyOnly;
        });
}

TEST_F(CorePipeTest, TheHandlerSeesTheCallerAndItsAnswerReachesTheClient) {
    ASSERT_TRUE(startServer());
    const std::unique_ptr<CorePipeClient> client = connectClient();
    ASSERT_TRUE(client);

    EXPECT_TRUE(isServed(*client, "office"));

    // The test sent no Hello itself: connecting a CorePipeClient does that, which is why one is
    // expected ahead of the order.
    const std::vector<ServerLog::Seen> hello = log_.waitForMessages(CoreMessageType::Hello, 1);
    const std::vector<ServerLog::Seen> orders = log_.waitForMessages(CoreMessageType::Connect, 1);
    ASSERT_EQ(hello.size(), 1u);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(hello[0].connection, orders[0].connection);
    EXPECT_EQ(decodeConnectOrder(orders[0].message.payload), orderFor("office"));
    // The tests run as an administrator with the full token.
    const CallerIdentity& caller = orders[0].caller;
    EXPECT_TRUE(hasGroup(caller, kAdministratorsSid, true, false));
    EXPECT_TRUE(caller.elevated);
    // The account's present local groups are passed on separately from the token's, since the two
    // differ when membership has changed after logon.
    EXPECT_NE(std::find(caller.currentLocalGroups.begin(), caller.currentLocalGroups.end(),
                        kAdministratorsSid),
              caller.currentLocalGroups.end());
    EXPECT_TRUE(mayAsk(caller, CoreRequest::ConnectOrStop));
}

TEST_F(CorePipeTest, ABroadcastReachesEveryClientThatSaidHelloAndNoOneElse) {
    ASSERT_TRUE(startServer());
    const std::unique_ptr<CorePipeClient> first = connectClient();
    const std::unique_ptr<CorePipeClient> second = connectClient();
    ASSERT_TRUE(first && second);
    const UniqueHandle silent = connectRaw();
    ASSERT_TRUE(silent);
    // Both Hellos must have been taken and the silent client accepted before the broadcast.
    // Otherwise a greeted client could miss it, or the silent one would get nothing merely because
    // the server did not know it yet.
    ASSERT_EQ(log_.waitForMessages(CoreMessageType::Hello, 2).size(), 2u);
    ASSERT_TRUE(waitForClientCount(3));

    const RunCoreState state{" 连接成功", "10.0.0.7", true, false};
    server_.broadcast(encodeRunCoreState(state));

    for (CorePipeClient* client : {first.get(), second.get()}) {
        const std::optional<CoreMessage> message = client->receive(kWaitMs);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->type, CoreMessageType::State);
        EXPECT_EQ(decodeRunCoreState(message->payload), state);
    }
    // Starts at 1 so that the zero checked below can only come from PeekNamedPipe, which looks at
    // the pipe without waiting for data.
    DWORD available = 1;
    ASSERT_TRUE(PeekNamedPipe(silent.get(), nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
}

TEST_F(CorePipeTest, AGreetedClientMayStaySilentPastEveryLimitAndIsToldWhenItHasGone) {
    ASSERT_TRUE(startServer(8, kShortLimitMs));
    std::unique_ptr<CorePipeClient> client = connectClient();
    ASSERT_TRUE(client);
    const std::vector<ServerLog::Seen> hello = log_.waitForMessages(CoreMessageType::Hello, 1);
    ASSERT_EQ(hello.size(), 1u);

    // 4 * 300 = 1200 ms of silence, well past both 300 ms limits, which must not apply to a
    // greeted client that is between messages.
    Sleep(4 * kShortLimitMs);
    EXPECT_TRUE(isServed(*client, "idle"));

    client.reset();
    const std::vector<std::uint64_t> gone = log_.waitForGone(1);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], hello[0].connection);
    EXPECT_TRUE(waitForClientCount(0));
}

// The length is given apart from the content, so the two may contradict each other. frame(2, 0x7F,
// "z") is consistent, as the length counts the type byte too: 02 00 00 00 7F 7A.
std::string frame(std::uint32_t length, std::uint8_t type, std::string rest) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
    bytes.push_back(static_cast<char>(type));
    return bytes + rest;
}

struct Misbehaviour {
    const char* name;
    std::string bytes;
};

std::vector<Misbehaviour> misbehaviours() {
    const std::string hello = encodeCoreMessage(encodeHello());
    const std::string order = encodeCoreMessage(encodeConnectOrder(orderFor("x")));
    // The cuts fall behind the five-byte header: 6 bytes of the Hello include one byte of payload,
    // 7 of the order two, so the server knows a message has begun and waits for the rest. The
    // flood claims 104,857,600 bytes and brings 1,048,576 of them. In the last two cases each
    // message is well formed, and only the order or the version number is wrong.
    return {
        {"sends nothing", ""},
        {"sends garbage", "GET / HTTP/1.1\r\nHost: core\r\n\r\n"},
        {"sends a kind of message no version knows", frame(2, 0x7F, "z")},
        {"claims 100 MB and floods", frame(100u << 20, 1, std::string(1u << 20, 'x'))},
        {"sends half of its Hello and stalls", hello.substr(0, 6)},
        {"says Hello, then sends half an order and stalls", hello + order.substr(0, 7)},
        {"sends an order before its Hello", order + hello},
        {"says Hello of another version",
         encodeCoreMessage({CoreMessageType::Hello, CoreFieldWriter().number(99).take()})},
    };
}

TEST_F(CorePipeTest, AMisbehavingClientIsDroppedAndTheOthersAreServedOn) {
    // The clients that stall are dropped only by a time limit, so a short one keeps the test
    // quick. The good client has said its Hello and may stay idle between the rounds.
    ASSERT_TRUE(startServer(8, kShortLimitMs));
    const std::unique_ptr<CorePipeClient> good = connectClient();
    ASSERT_TRUE(good);
    for (const Misbehaviour& misbehaviour : misbehaviours()) {
        SCOPED_TRACE(misbehaviour.name);
        const UniqueHandle raw = connectRaw();
        ASSERT_TRUE(raw);
        if (!misbehaviour.bytes.empty()) {
            // The flood cannot all go: the server stops reading it.
            writePipe(raw.get(), misbehaviour.bytes, kWaitMs, nullptr);
        }
        EXPECT_TRUE(isServed(*good, "meanwhile"));
        EXPECT_TRUE(isDropped(raw.get()));
        // Only the good client is left, so the place is free again before the next round starts
        // and no case can lean on the one before.
        EXPECT_TRUE(waitForClientCount(1));
        EXPECT_TRUE(isServed(*good, "after"));
    }
    EXPECT_TRUE(good->isConnected());
}

TEST_F(CorePipeTest, AtTheClientCapTheNextClientWaitsUntilOneLeaves) {
    ASSERT_TRUE(startServer(2));
    std::unique_ptr<CorePipeClient> first = connectClient();
    const std::unique_ptr<CorePipeClient> second = connectClient();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(waitForClientCount(2));

    // Both places are taken, so this client finds no free instance and gives up after its 300 ms.
    EXPECT_FALSE(connectClient(kShortLimitMs));

    // Destroying the client closes its end of the pipe, which is what makes room; the third client
    // may still have to wait until the server has noticed.
    first.reset();
    const std::unique_ptr<CorePipeClient> third = connectClient();
    ASSERT_TRUE(third);
    EXPECT_TRUE(isServed(*third, "third"));
    EXPECT_TRUE(isServed(*second, "second"));
}

// One user's programs may hold only so many places: the next one of that user is dropped at its
// Hello, and a place that comes free serves that user again.
TEST_F(CorePipeTest, OneUserHoldsNoMorePlacesThanAUserMay) {
    // Set before startServer, which does not touch this member. The total cap stays at 8, so the
    // third client can only be turned away by the limit for one user, which all clients of this
    // test share.
    settings_.maxClientsPerUser = 2;
    ASSERT_TRUE(startServer());
    std::unique_ptr<CorePipeClient> first = connectClient();
    const std::unique_ptr<CorePipeClient> second = connectClient();
    ASSERT_TRUE(first && second);
    // Served: their Hellos have been taken, so theirs are the user's two places.
    ASSERT_TRUE(isServed(*first, "first"));
    ASSERT_TRUE(isServed(*second, "second"));

    const std::unique_ptr<CorePipeClient> third = connectClient();
    ASSERT_TRUE(third) << "the pipe itself takes the client";
    // Connecting does not wait for the server's verdict on the Hello, so the refusal shows only
    // when the client asks for something.
    EXPECT_FALSE(isServed(*third, "third"));
    EXPECT_TRUE(waitForClientCount(2));
    EXPECT_TRUE(isServed(*second, "second"));

    first.reset();
    // The place has to be given back before the fourth client says its Hello, or it would still be
    // counted and the new client dropped like the third.
    ASSERT_TRUE(waitForClientCount(1));
    const std::unique_ptr<CorePipeClient> fourth = connectClient();
    ASSERT_TRUE(fourth);
    EXPECT_TRUE(isServed(*fourth, "fourth"));
}

TEST_F(CorePipeTest, ANameThatIsTakenIsNotServedAndAClientRefusesAServerItDoesNotExpect) {
    ASSERT_TRUE(startServer());
    CorePipeServer squatter;
    // Uses the same settings and so the same name, which server_ holds at this moment.
    EXPECT_FALSE(squatter.start(settings_, log_.messageHandler(), log_.goneHandler()));

    // Another process holds the pipe, as far as this client knows.
    EXPECT_FALSE(CorePipeClient::connect(settings_.pipeName, GetCurrentProcessId() + 4, kWaitMs));
    // 0 is what serviceProcessId returns for a service without a process, so it must not be
    // accepted as matching anything.
    EXPECT_FALSE(CorePipeClient::connect(settings_.pipeName, 0, kWaitMs));
    // Nobody serves this new name; the short limit bounds how long the client may look for it.
    EXPECT_FALSE(CorePipeClient::connect(uniquePipeName(), GetCurrentProcessId(), kShortLimitMs));

    const std::unique_ptr<CorePipeClient> client = connectClient();
    ASSERT_TRUE(client);
    EXPECT_TRUE(isServed(*client, "ours"));
    // The refused clients never spoke: everything the handler saw came from the last one.
    const std::vector<ServerLog::Seen> seen = log_.all();
    ASSERT_FALSE(seen.empty());
    for (const ServerLog::Seen& one : seen) {
        // One id throughout means one client. A refused client that had sent even its Hello would
        // appear here under another.
        EXPECT_EQ(one.connection, seen.front().connection);
    }
}

TEST_F(CorePipeTest, StoppingDropsEveryClientAndFreesTheName) {
    ASSERT_TRUE(startServer());
    const std::unique_ptr<CorePipeClient> client = connectClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(isServed(*client, "before"));

    server_.stop();

    // Ends because the pipe is closed, with no message, although the client was ready to wait for
    // ten seconds.
    EXPECT_FALSE(client->receive(kWaitMs));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(log_.waitForGone(1).size(), 1u);
    CorePipeServer next;
    // Starts under the same name while the first server object still exists, so stop() itself must
    // have released the name and not the destructor.
    EXPECT_TRUE(next.start(settings_, log_.messageHandler(), log_.goneHandler()));
    const std::unique_ptr<CorePipeClient> again = connectClient();
    ASSERT_TRUE(again);
    EXPECT_TRUE(isServed(*again, "after"));
}

// UAC's filtered token holds Administrators for deny only: the server must see it so.
TEST_F(CorePipeTest, TheServerSeesTheClientsOwnTokenWithAdministratorsForDenyOnly) {
    ASSERT_TRUE(startServer());
    const UniqueHandle impersonation = testing::filteredToken(TokenImpersonation);
    ASSERT_TRUE(impersonation);

    // The pipe takes the client's token when it is opened: the thread's, while it impersonates.
    ASSERT_TRUE(SetThreadToken(nullptr, impersonation.get()));
    std::unique_ptr<CorePipeClient> client = connectClient();
    // Comes before the check of the client: a failed ASSERT leaves the test at once, and the
    // thread would go on impersonating in the tests after it.
    ASSERT_TRUE(RevertToSelf());
    ASSERT_TRUE(client);
    ASSERT_TRUE(isServed(*client, "filtered"));

    const std::vector<ServerLog::Seen> orders = log_.waitForMessages(CoreMessageType::Connect, 1);
    ASSERT_EQ(orders.size(), 1u);
    const CallerIdentity& caller = orders[0].caller;
    // Skips only when the server really saw the full token. Under a Wine that passes the client's
    // token on, the checks below run as on Windows.
    if (isWine() && hasGroup(caller, kAdministratorsSid, true, false)) {
        GTEST_SKIP() << "Wine 8's ImpersonateNamedPipeClient gives the server its own token "
                        "(\"impersonating self\"), not the client's";
    }
    EXPECT_TRUE(hasGroup(caller, kAdministratorsSid, false, true));
    // The two answers together show the filtered token at work: deny-only administrators are
    // enough to connect, but not to set options.
    EXPECT_FALSE(mayAsk(caller, CoreRequest::SetExtraOptions));
    EXPECT_TRUE(mayAsk(caller, CoreRequest::ConnectOrStop));
}

TEST(ServiceProcessIdTest, AServiceThatDoesNotExistHasNoProcess) {
    // 0 stands for no process, and the client refuses to connect when told to expect it.
    EXPECT_EQ(serviceProcessId(L"VextralNoSuchService"), 0u);
}

}  // namespace
}  // namespace vextral
