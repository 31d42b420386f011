// A loopback stand-in for an n2n supernode, for the fake edge:
//
//   fake_supernode --port-file FILE [--port N] [--assign IP] [--mask MASK] [--record FILE]
//                  [--lifetime SECONDS]
//
// Listens on 127.0.0.1 (port N, or one the system picks) and writes the port, followed by a line
// end, to the port file once it listens. Each registration request is answered: an edge with its
// own address gets that address back, an edge without one gets --assign (10.135.89.187) with
// --mask (255.255.255.0). Requests are appended to the record file when one is named. It ends
// after --lifetime seconds (600) or when it is terminated.
#include "core/unique_handle_win.h"
#include "datagram_win.h"
#include "fake_edge_core.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>

namespace {

void writeFile(const std::wstring& path, const std::string& text, bool append) {
    if (path.empty()) {
        return;
    }
    const vextral::UniqueHandle file(
        CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string narrow(const std::wstring& text) {
    std::string result;
    for (const wchar_t c : text) {
        result += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring portFile;
    std::wstring recordFile;
    unsigned port = 0;
    std::string assign = "10.135.89.187";
    std::string mask = "255.255.255.0";
    DWORD lifetimeMs = 600000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        const std::wstring value = argv[i + 1];
        if (name == L"--port-file") {
            portFile = value;
        } else if (name == L"--record") {
            recordFile = value;
        } else if (name == L"--port") {
            port = static_cast<unsigned>(std::stoul(value));
        } else if (name == L"--assign") {
            assign = narrow(value);
        } else if (name == L"--mask") {
            mask = narrow(value);
        } else if (name == L"--lifetime") {
            lifetimeMs = static_cast<DWORD>(std::stoul(value)) * 1000;
        }
    }

    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(static_cast<u_short>(port));
    int size = sizeof(local);
    if (listener == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 1;
    }
    writeFile(portFile, std::to_string(ntohs(local.sin_port)) + "\n", false);

    const DWORD start = GetTickCount();
    while (GetTickCount() - start < lifetimeMs) {
        const auto datagram = vextral::testing::receiveDatagram(listener, 200);
        if (!datagram) {
            continue;
        }
        const auto request = vextral::fake_edge::parseRegisterRequest(datagram->bytes);
        if (!request) {
            continue;
        }
        writeFile(recordFile, datagram->bytes + "\r\n", true);
        vextral::testing::answerDatagram(
            listener, *datagram,
            vextral::fake_edge::formatRegisterAck(
                {request->address.empty() ? assign : request->address, mask}));
    }
    closesocket(listener);
    WSACleanup();
    return 0;
}
