// The fake n2n 3.0 edge: a console program that keeps the edge's contract as the launcher sees
// it, for tests and the simulation build.
//
//   fake_edge --help               the detailed help, listing the free TAP-Windows adapters
//   fake_edge -h                   the quick reference
//   fake_edge -c G -l H:P [-a A]   a connection run: trace lines, registration with the
//                                  loopback supernode at H:P (tests/support/fake_supernode),
//                                  "not responding" while it does not answer; ends on Ctrl+Break.
//                                  Without -a, or with a second -l (never asked), its start-up
//                                  waits for the first answer without a word, as the real one's
//                                  does, and its management port waits with it
//
// Settings from the environment:
//   VEXTRAL_FAKE_EDGE_RECORD       file the run is recorded in (appended, UTF-8 lines); default
//                                  fake_edge_record.txt beside the program
//   VEXTRAL_FAKE_EDGE_TIMEOUT_MS   wait for the supernode before "not responding" (10000)
//   VEXTRAL_FAKE_EDGE_RETRY_MS     interval between registration requests while an answer is
//                                  awaited (3000)
//   VEXTRAL_FAKE_EDGE_REGISTER_MS  interval between registrations once registered (20000, as the
//                                  edge's -i): each is awaited; three unanswered requests in a
//                                  row say "supernode not responding" again, and the next answer
//                                  is a registration that the edge does not print, as n2n 3.0
//   VEXTRAL_FAKE_EDGE_FLOOD        bytes of extra trace lines written once the edge has started
//   VEXTRAL_FAKE_EDGE_REQUIRE_TAP  "1": no TAP adapter ends the run as the real edge does
//   VEXTRAL_FAKE_EDGE_ADAPTERS     TAP adapters laid out by a test, beside the machine's own:
//                                  "{GUID} description;{GUID} description"
//   VEXTRAL_FAKE_EDGE_TIMES        "shifted": "timestamps" as an edge built for 32-bit Windows with
//                                  a 64-bit time_t prints it
//   VEXTRAL_FAKE_EDGE_PEERS        file of the other edges its management port lists, one a line:
//                                  "mode ip4addr macaddr sockaddr desc"
//   VEXTRAL_FAKE_EDGE_SHARE_PORT   "1": the management port is bound with SO_REUSEADDR, as the
//                                  real edge binds it, so that a second edge can hold it too
//   VEXTRAL_FAKE_EDGE_MANAGEMENT   "silent": requests to the management port get no answer;
//                                  "password=WORD": its password is WORD, whatever the options say
//
// A connection run answers the n2n 3.0 management port on UDP 127.0.0.1:5644 (-t PORT) as the
// real edge does ("edges", "timestamps", "stop" with the password of --management-password,
// default "n2n"); an accepted "stop" ends it gracefully. Each request is recorded. A port that is
// taken is said on the output, as the real edge says it, but the fake runs on without one, so
// that test runs side by side on one machine do not end each other's edges.
//   VEXTRAL_FAKE_EDGE_RECORD_OUTPUT "1": every trace line is recorded too, as
//                                  "output <process id>@<start time>: <line>" (the start time as
//                                  a FILETIME number), so that a test can tell which lines a run
//                                  wrote (flood lines are left out)
//
// A connection run holds a named mutex per TAP adapter it uses, so a second fake edge neither
// lists nor takes that adapter. Without any TAP adapter (Wine on a plain machine) the run goes on
// as if it had one. Supernode addresses outside 127.0.0.0/8 are never contacted.
//
// Like the real edge, it sets its adapter's address with netsh through system() once it has one
// (harmless under Wine), so that COMSPEC and cmd's AutoRun matter as they do to the real edge. It
// records the names of its environment's variables, the COMSPEC it ran and the key it got (-k,
// else N2N_KEY).
#include "core/unique_handle_win.h"
#include "datagram_win.h"
#include "environment_setting_win.h"
#include "fake_edge_core.h"
#include "fake_edge_management.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vextral::fake_edge {
namespace {

constexpr DWORD kDefaultTimeoutMs = 10000;
constexpr DWORD kDefaultRetryMs = 3000;
constexpr DWORD kDefaultRegisterMs = 20000;  // the edge's default registration interval
// Unanswered requests in a row after which a registered edge says its supernode is lost.
constexpr unsigned kUnansweredForLoss = 3;
constexpr char kVersionLine[] = "starting n2n edge 3.0.0 Dec 16 2026 09:57:44";

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring widen(const std::string& text) {
    std::wstring result;
    for (const char c : text) {
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return result;
}

using vextral::testing::answerDatagram;
using vextral::testing::environmentSetting;
using vextral::testing::readDatagram;
using vextral::testing::ReceivedDatagram;

DWORD environmentNumber(const wchar_t* name, DWORD fallback) {
    const std::wstring text = environmentSetting(name);
    if (text.empty()) {
        return fallback;
    }
    wchar_t* end = nullptr;
    const unsigned long value = wcstoul(text.c_str(), &end, 10);
    return end != nullptr && *end == L'\0' ? static_cast<DWORD>(value) : fallback;
}

// The names of the variables of this process's environment, each followed by a blank.
std::wstring environmentNames() {
    std::wstring names;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0';
         entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        names.append(text.substr(0, text.find(L'=', 1)));
        names += L' ';
    }
    FreeEnvironmentStringsW(block);
    return names;
}

std::wstring recordPath() {
    std::wstring path = environmentSetting(L"VEXTRAL_FAKE_EDGE_RECORD");
    if (!path.empty()) {
        return path;
    }
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    path = own;
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"fake_edge_record.txt";
}

// One line appended to the record, the file opened and closed each time so that a reader sees
// it at once and a killed edge leaves a complete record.
void record(const std::string& line) {
    static const std::wstring path = recordPath();
    const UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Standard output as the edge's C runtime writes it: text mode (CR LF), flushed per line.
void writeText(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), crlf.data(), static_cast<DWORD>(crlf.size()),
              &written, nullptr);
}

std::tm localTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::tm time{};
    time.tm_year = now.wYear - 1900;
    time.tm_mon = now.wMonth - 1;
    time.tm_mday = now.wDay;
    time.tm_hour = now.wHour;
    time.tm_min = now.wMinute;
    time.tm_sec = now.wSecond;
    return time;
}

// Seconds since 1970, as the edge's management port gives its times.
std::int64_t unixTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return static_cast<std::int64_t>((ticks.QuadPart - 116444736000000000ull) / 10000000ull);
}

// Whether each trace line is recorded as well (VEXTRAL_FAKE_EDGE_RECORD_OUTPUT).
bool recordsOutput() {
    static const bool records = environmentSetting(L"VEXTRAL_FAKE_EDGE_RECORD_OUTPUT") == L"1";
    return records;
}

std::size_t writeTrace(const char* source, const std::string& message) {
    const std::string line = traceLine(localTime(), source, message) + "\n";
    writeText(line);
    return line.size() + 1;
}

// This run's tag: the process id and start time (Wine soon hands a freed id to a new process).
std::string runTag() {
    FILETIME created{};
    FILETIME ignored{};
    GetProcessTimes(GetCurrentProcess(), &created, &ignored, &ignored, &ignored);
    return std::to_string(GetCurrentProcessId()) + "@" +
           std::to_string((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                          created.dwLowDateTime);
}

std::size_t trace(const char* source, const std::string& message) {
    if (recordsOutput()) {
        static const std::string tag = runTag();
        record("output " + tag + ": " + traceLine(localTime(), source, message));
    }
    return writeTrace(source, message);
}

// The machine's TAP-Windows adapters, then those a test laid out.
std::vector<TapAdapter> tapAdapters() {
    std::vector<TapAdapter> adapters;
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
    std::vector<unsigned char> buffer(size + 1);
    auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (size > 0 && GetAdaptersInfo(info, &size) == ERROR_SUCCESS) {
        for (; info != nullptr; info = info->Next) {
            if (isTapAdapter(info->Description)) {
                adapters.push_back({info->AdapterName, info->Description});
            }
        }
    }
    for (const TapAdapter& adapter :
         parseAdapterList(toUtf8(environmentSetting(L"VEXTRAL_FAKE_EDGE_ADAPTERS")))) {
        if (isTapAdapter(adapter.description)) {
            adapters.push_back(adapter);
        }
    }
    return adapters;
}

std::wstring adapterMutexName(const TapAdapter& adapter) {
    return L"Local\\VextralFakeEdgeAdapter" + widen(adapter.name);
}

bool isHeldByAnotherEdge(const TapAdapter& adapter) {
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, adapterMutexName(adapter).c_str());
    if (mutex == nullptr) {
        return false;
    }
    CloseHandle(mutex);
    return true;
}

// Takes the first free adapter (the one -d names, when given); the handle keeps it taken.
std::optional<TapAdapter> takeAdapter(const std::vector<TapAdapter>& adapters,
                                      const std::string& device, UniqueHandle& hold) {
    for (const TapAdapter& adapter : adapters) {
        if (!device.empty() && device != adapter.name && device != adapter.description) {
            continue;
        }
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, adapterMutexName(adapter).c_str());
        if (mutex == nullptr) {
            continue;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            continue;
        }
        hold.reset(mutex);
        return adapter;
    }
    return std::nullopt;
}

int printDetailedHelp() {
    std::vector<TapAdapter> usable;
    for (const TapAdapter& adapter : tapAdapters()) {
        if (!isHeldByAnotherEdge(adapter)) {
            usable.push_back(adapter);
        }
    }
    writeText(detailedHelp(usable));
    return 0;
}

std::atomic<int> controlEvent{-1};
HANDLE stopEvent = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    if (event != CTRL_BREAK_EVENT && event != CTRL_C_EVENT) {
        return FALSE;
    }
    int none = -1;
    if (controlEvent.compare_exchange_strong(none, static_cast<int>(event))) {
        record(event == CTRL_BREAK_EVENT ? "signal: ctrl-break" : "signal: ctrl-c");
        SetEvent(stopEvent);
    }
    return TRUE;
}

bool stopRequested(DWORD waitMs = 0) {
    return WaitForSingleObject(stopEvent, waitMs) == WAIT_OBJECT_0;
}

bool isLoopback(const sockaddr_in& address) {
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

std::optional<sockaddr_in> resolveSupernode(const HostPort& supernode) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(supernode.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(supernode.port);
    if (!isLoopback(address)) {
        return std::nullopt;
    }
    return address;
}

class Connection {
  public:
    Connection(const EdgeOptions& options, std::optional<TapAddress> fixed)
        : options_(options), fixed_(std::move(fixed)) {}

    int run() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
        if (const std::optional<HostPort> hostPort = parseHostPort(options_.supernode)) {
            supernode_ = resolveSupernode(*hostPort);
        }
        openManagement();
        const DWORD timeoutMs =
            environmentNumber(L"VEXTRAL_FAKE_EDGE_TIMEOUT_MS", kDefaultTimeoutMs);
        const DWORD retryMs = environmentNumber(L"VEXTRAL_FAKE_EDGE_RETRY_MS", kDefaultRetryMs);
        const DWORD registerMs =
            environmentNumber(L"VEXTRAL_FAKE_EDGE_REGISTER_MS", kDefaultRegisterMs);

        if (fixed_) {
            trace("src/edge.c:1116", "use manually set IP address");
            tapCreated(fixed_->ip, fixed_->mask);
        } else {
            trace("src/edge.c:1122", "automatically assign IP address by supernode");
        }
        DWORD lastSend = 0;
        DWORD waitStart = GetTickCount();
        bool first = true;
        while (!stopRequested()) {
            const DWORD now = GetTickCount();
            const bool awaited = registered_ && unanswered_ == 0 && !awaitingAnswer_;
            if (first || now - lastSend >= (awaited ? registerMs : retryMs)) {
                noteUnansweredRequest();
                sendRegister(!registered_);
                awaitingAnswer_ = true;
                lastSend = now;
                first = false;
            }
            // Only an edge whose start-up is over tells that the supernode is silent; one that
            // waits for an address, or for the first answer of one of several supernodes, keeps
            // asking.
            if (!waitsAtStartUp() && !registered_ && now - waitStart >= timeoutMs) {
                trace("src/edge_utils.c:1541",
                      "WARNING: supernode not responding, now trying [" + options_.supernode + "]");
                record("not responding");
                waitStart = now;
            }
            receive();
        }
        shutDown();
        closesocket(socket_);
        if (management_ != INVALID_SOCKET) {
            closesocket(management_);
        }
        WSACleanup();
        return 0;
    }

  private:
    // As the real edge's start-up: with an assigned address it waits until the supernode gives
    // one, and with two or more supernodes until one answers, also with a fixed address.
    bool waitsAtStartUp() const { return !fixed_ || options_.supernodeCount >= 2; }

    // A registered edge whose request went unanswered: at every third in a row, as n2n 3.0 does
    // when its supernode is lost, it says so and goes on trying.
    void noteUnansweredRequest() {
        if (!registered_ || !awaitingAnswer_) {
            return;
        }
        if (++unanswered_ % kUnansweredForLoss == 0) {
            trace("src/edge_utils.c:1541",
                  "WARNING: supernode not responding, now trying [" + options_.supernode + "]");
            record("not responding");
        }
    }

    // The edge that waits for an address says each time that it asks.
    void sendRegister(bool asking) {
        if (!fixed_ && asking) {
            trace("src/edge.c:1194", "send REGISTER_SUPER to supernode [" + options_.supernode +
                                         "] asking for IP address");
        }
        if (!supernode_) {
            return;
        }
        const std::string datagram =
            formatRegisterRequest({options_.community, fixed_ ? fixed_->ip : std::string()});
        if (sendto(socket_, datagram.data(), static_cast<int>(datagram.size()), 0,
                   reinterpret_cast<const sockaddr*>(&*supernode_), sizeof(*supernode_)) > 0) {
            ++sent_;
        }
    }

    // The management port of -t (5644), on 127.0.0.1 only.
    void openManagement() {
        state_.password = options_.managementPassword;
        state_.community = options_.community;
        state_.startTime = unixTime();
        const std::wstring peersFile = environmentSetting(L"VEXTRAL_FAKE_EDGE_PEERS");
        if (!peersFile.empty()) {
            std::ifstream file(std::filesystem::path(peersFile), std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            state_.peers = parsePeerEdges(text.str());
        }
        state_.shiftedTimes = environmentSetting(L"VEXTRAL_FAKE_EDGE_TIMES") == L"shifted";
        const std::wstring management = environmentSetting(L"VEXTRAL_FAKE_EDGE_MANAGEMENT");
        silent_ = management == L"silent";
        if (management.starts_with(L"password=")) {
            state_.password = toUtf8(management.substr(9));  // one the launcher does not know
        }
        const std::optional<std::uint16_t> port = managementPortOf(options_.managementPort);
        const std::string portText = port ? std::to_string(*port) : options_.managementPort;
        management_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (environmentSetting(L"VEXTRAL_FAKE_EDGE_SHARE_PORT") == L"1") {
            // As the real edge does with every socket: a second edge may bind the port too.
            const BOOL reuse = TRUE;
            setsockopt(management_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                       sizeof(reuse));
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(port.value_or(0));
        if (!port || management_ == INVALID_SOCKET ||
            bind(management_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
            trace("src/edge_utils.c:3436", "failed to bind management UDP port " + portText);
            record("management: port " + portText + " not bound");
            if (management_ != INVALID_SOCKET) {
                closesocket(management_);
                management_ = INVALID_SOCKET;
            }
            return;
        }
        record("management: port " + portText);
    }

    void answerManagementRequest() {
        const std::optional<ReceivedDatagram> received = readDatagram(management_);
        if (!received) {
            return;
        }
        const std::string& request = received->bytes;
        if (silent_) {
            record("management: unanswered " + request);
            return;
        }
        record("management: " + request);
        state_.now = unixTime();
        const ManagementAnswer answer = answerManagement(request, state_);
        for (const std::string& datagram : answer.datagrams) {
            answerDatagram(management_, *received, datagram);
        }
        if (answer.stop) {
            record("stop: management");
            SetEvent(stopEvent);
        }
    }

    // Waits up to 100 ms for the supernode's answer or a management request.
    void receive() {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        // Like the real edge, one whose start-up waits reads only the supernode's socket until it
        // has registered: requests to its management port wait in the port until then.
        const bool answersManagement =
            management_ != INVALID_SOCKET && (!waitsAtStartUp() || registered_);
        if (answersManagement) {
            FD_SET(management_, &readable);
        }
        timeval wait{0, 100000};
        if (select(0, &readable, nullptr, nullptr, &wait) < 1) {
            return;
        }
        if (answersManagement && FD_ISSET(management_, &readable)) {
            answerManagementRequest();
        }
        if (!FD_ISSET(socket_, &readable)) {
            return;
        }
        // A refused earlier datagram (nobody on the port) shows up here as an error: ignored.
        const std::optional<ReceivedDatagram> received = readDatagram(socket_);
        if (!received || !supernode_ ||
            received->from.sin_addr.s_addr != supernode_->sin_addr.s_addr ||
            received->from.sin_port != supernode_->sin_port) {
            return;
        }
        const std::optional<RegisterAck> ack = parseRegisterAck(received->bytes);
        if (!ack) {
            return;
        }
        ++received_;
        awaitingAnswer_ = false;
        state_.lastSuper = unixTime();
        if (registered_) {
            // Only the first registration of a run is printed.
            if (unanswered_ >= kUnansweredForLoss) {
                record("registered again");
            }
            unanswered_ = 0;
            return;
        }
        unanswered_ = 0;
        if (!fixed_) {
            trace("src/edge.c:1205",
                  "received REGISTER_SUPER_ACK from supernode for IP address asignment");
            tapCreated(ack->address, ack->mask);
        }
        registered_ = true;
        trace("src/edge_utils.c:2730", "[OK] edge <<< ================ >>> supernode");
        record("registered: " + (fixed_ ? fixed_->ip : ack->address));
    }

    void tapCreated(const std::string& ip, const std::string& mask) {
        setAdapterAddress(ip, mask);
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        // A locally administered unicast address, as the edge picks at random.
        const std::uint64_t bits =
            ((static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull) &
             0x00FCFFFFFFFFFFFFull) |
            0x0002000000000000ull;
        trace("src/edge.c:1231",
              "created local tap device IP: " + ip + ", Mask: " + mask + ", MAC: " + macText(bits));
        trace("src/edge.c:1329", "edge started");
        trace("src/edge_utils.c:1132", "successfully joined multicast group 224.0.0.68:1968");
        flood();
    }

    // As the real edge on Windows sets its adapter's address: netsh through the C runtime's
    // system(), which starts %COMSPEC% /c with the command. Recorded: the shell and its status.
    void setAdapterAddress(const std::string& ip, const std::string& mask) {
        const std::string adapter = options_.device.empty() ? "TAP-Windows0" : options_.device;
        const std::string command =
            "netsh interface ip set address \"" + adapter + "\" static " + ip + " " + mask;
        record("comspec: " + toUtf8(environmentSetting(L"COMSPEC")));
        record("system: " + std::to_string(std::system(command.c_str())) + " for " + command);
    }

    void flood() {
        const DWORD bytes = environmentNumber(L"VEXTRAL_FAKE_EDGE_FLOOD", 0);
        std::size_t written = 0;
        const std::string line =
            "Tx PACKET of 80 bytes to FF:FF:FF:FF:FF:FF [" + options_.supernode + "]";
        while (written < bytes && !stopRequested()) {
            written += writeTrace("src/edge_utils.c:2144", line);
        }
        if (bytes > 0) {
            record("flood: " + std::to_string(written));
        }
    }

    void shutDown() {
        trace("src/edge.c:959", "shutting down...");
        trace("src/edge_utils.c:3001", "**********************************");
        trace("src/edge_utils.c:3002", "Packet stats:");
        trace("src/edge_utils.c:3003", "      TX P2P: 0 pkts");
        trace("src/edge_utils.c:3004", "      RX P2P: 0 pkts");
        trace("src/edge_utils.c:3005", "      TX Supernode: " + std::to_string(sent_) + " pkts (" +
                                           std::to_string(sent_) + " broadcast)");
        trace("src/edge_utils.c:3006",
              "      RX Supernode: " + std::to_string(received_) + " pkts (0 broadcast)");
        trace("src/edge_utils.c:3007", "**********************************");
        record("ended: gracefully");
    }

    const EdgeOptions& options_;
    const std::optional<TapAddress> fixed_;
    SOCKET socket_ = INVALID_SOCKET;
    SOCKET management_ = INVALID_SOCKET;
    ManagementState state_;
    bool silent_ = false;
    std::optional<sockaddr_in> supernode_;
    bool registered_ = false;
    bool awaitingAnswer_ = false;  // a registration request is out and unanswered
    unsigned unanswered_ = 0;      // unanswered requests in a row since the last answer
    unsigned sent_ = 0;
    unsigned received_ = 0;
};

int connect(const EdgeOptions& options) {
    std::optional<TapAddress> fixed;
    if (!options.address.empty()) {
        fixed = parseTapAddress(options.address);
        if (!fixed) {
            writeText(quickReference());
            record("refused: -a " + options.address);
            return 1;
        }
        if (fixed->mode == "dhcp") {
            fixed.reset();
        }
    }
    trace("src/edge_utils.c:3774", "adding supernode = " + options.supernode);
    trace("src/edge.c:1085", kVersionLine);
    trace("src/edge.c:1091", "using compression: none.");
    trace("src/edge.c:1092", "using null cipher.");
    trace("src/edge_utils.c:392",
          "number of supernodes in the list: " + std::to_string(options.supernodeCount));
    trace("src/edge_utils.c:394", "supernode 0 => " + options.supernode);
    trace("src/edge_utils.c:467", "WARNING: encryption is disabled in edge");
    trace("src/edge_utils.c:483", "successfully created resolver thread");

    // The real edge needs a TAP adapter of its own. Without any (Wine on a plain machine) the
    // fake goes on unless told to be strict; adapters that all belong to other edges end it.
    const std::vector<TapAdapter> adapters = tapAdapters();
    UniqueHandle hold;
    const std::optional<TapAdapter> adapter = takeAdapter(adapters, options.device, hold);
    const bool strict = environmentSetting(L"VEXTRAL_FAKE_EDGE_REQUIRE_TAP") == L"1";
    if (!adapter && (!adapters.empty() || strict)) {
        if (fixed) {
            trace("src/edge.c:1116", "use manually set IP address");
        }
        writeText("No Windows tap devices found, did you run tapinstall.exe?\n");
        record("ended: no tap adapter");
        return 1;
    }
    record("adapter: " + (adapter ? adapter->name : std::string("none (simulated)")));

    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&onControlEvent, TRUE);
    record("running");
    Connection connection(options, fixed);
    return connection.run();
}

}  // namespace
}  // namespace vextral::fake_edge

int wmain(int argc, wchar_t** argv) {
    using namespace vextral::fake_edge;
    record("command line: " + toUtf8(GetCommandLineW()));
    record("working directory: " + toUtf8(vextral::testing::currentDirectory()));
    record("temp: " + toUtf8(environmentSetting(L"TEMP")) +
           " tmp: " + toUtf8(environmentSetting(L"TMP")));
    record("environment: " + toUtf8(environmentNames()));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(toUtf8(argv[i]));
    }
    // A first argument that is no option names a file of options, read before the rest.
    if (!arguments.empty() && !arguments.front().starts_with('-')) {
        std::ifstream file(std::filesystem::path(argv[1]), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        record(file ? "options file: read" : "options file: unreadable");
        std::vector<std::string> fromFile = optionsFileArguments(text.str());
        fromFile.insert(fromFile.end(), arguments.begin() + 1, arguments.end());
        arguments = std::move(fromFile);
    }
    EdgeOptions options = parseEdgeOptions(arguments);
    if (options.key.empty()) {
        options.key = toUtf8(environmentSetting(L"N2N_KEY"));  // as n2n reads it, before -k
    }
    record("key: " + (options.key.empty() ? std::string("none") : options.key));
    record("management password: " + options.managementPassword);
    if (options.detailedHelp) {
        return printDetailedHelp();
    }
    if (options.quickHelp) {
        writeText(quickReference());
        return 0;
    }
    if (!options.unknown.empty() || options.community.empty() || options.supernode.empty()) {
        for (const std::string& unknown : options.unknown) {
            record("unknown option: " + unknown);
        }
        writeText(quickReference());
        return 1;
    }
    return connect(options);
}
