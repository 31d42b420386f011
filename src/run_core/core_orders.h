#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/run_log.h"
#include "run_core/core_message.h"

namespace vextral {

// A connect as the window asks for it: what the user chose in the form. The core checks each
// value as a connect from its own form would, and builds the edge's command line itself.
struct ConnectOrder {
    std::string server;           // "host:port", one of the server list's entries
    std::string group;            // the group name
    bool assignedAddress = true;  // the supernode assigns the address (DHCP选择框)
    std::string fixedAddress;     // the typed address when not assigned
    bool forceRelay = false;      // 强制中转

    bool operator==(const ConnectOrder&) const = default;
};

// What the window shows of the run: the status line, the virtual address, the running look (and
// with it the tray image) and 加载图标.
struct RunCoreState {
    std::string status;
    std::string virtualAddress;
    bool running = false;
    bool busy = false;

    bool operator==(const RunCoreState&) const = default;
};

// A setting as the window reads or writes it through the core. The answer to a read carries the
// value (empty when missing); the answer to a write whether it was stored and, if not, why.
struct SettingOrder {
    std::string name;
    std::string value;

    bool operator==(const SettingOrder&) const = default;
};
struct SettingReply {
    std::string name;
    bool stored = true;
    std::string text;  // the value read, or the reason a write failed

    bool operator==(const SettingReply&) const = default;
};

// The longest texts an order may carry; longer ones are refused, not cut.
inline constexpr std::size_t kMaxServerBytes = 255;
inline constexpr std::size_t kMaxGroupBytes = 255;
inline constexpr std::size_t kMaxAddressBytes = 64;

CoreMessage encodeHello();
CoreMessage encodeConnectOrder(const ConnectOrder& order);
CoreMessage encodeRestartOrder(std::string_view extraOptions);
CoreMessage encodeLogSince(const RunLogMark& mark);
CoreMessage encodeRunCoreState(const RunCoreState& state);
CoreMessage encodeRunLogChange(const RunLogChange& change);
CoreMessage encodeReadSetting(std::string_view name);
CoreMessage encodeWriteSetting(const SettingOrder& order);
// SettingValue or SettingWritten.
CoreMessage encodeSettingReply(CoreMessageType type, const SettingReply& reply);
// Refusal, Notice and PeerRowsReply carry one text.
CoreMessage encodeText(CoreMessageType type, std::string_view text);

// Each gives nothing when the payload is not exactly what its kind holds (short, too long, a
// field out of its range).
std::optional<std::uint32_t> decodeHello(std::string_view payload);
std::optional<ConnectOrder> decodeConnectOrder(std::string_view payload);
std::optional<std::string> decodeRestartOrder(std::string_view payload);
std::optional<RunLogMark> decodeLogSince(std::string_view payload);
std::optional<RunCoreState> decodeRunCoreState(std::string_view payload);
std::optional<RunLogChange> decodeRunLogChange(std::string_view payload);
std::optional<std::string> decodeText(std::string_view payload);
std::optional<std::string> decodeReadSetting(std::string_view payload);
std::optional<SettingOrder> decodeWriteSetting(std::string_view payload);
std::optional<SettingReply> decodeSettingReply(std::string_view payload);

}  // namespace vextral
