#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// The kinds of message between the window and the run core. The window asks (the first group);
// the core answers and tells of changes (the second). The numbers travel on the pipe: never reuse
// one.
enum class CoreMessageType : std::uint8_t {
    Hello = 1,               // the window's first message: the protocol version
    Connect = 2,             // a ConnectOrder
    Stop = 3,                // no payload
    RestartWithOptions = 4,  // the new extra options (text)
    LogSince = 5,            // the run log since a RunLogMark
    PeerRows = 6,            // the edge's peer rows, no payload
    ReadSetting = 7,         // a setting of the window's, by name
    WriteSetting = 8,        // a setting of the window's: name and value

    State = 64,           // a RunCoreState
    LogLines = 65,        // a RunLogChange
    Refusal = 66,         // a text the window shows as a tip at the click point
    Notice = 67,          // a text the window shows as a balloon of its tray icon
    PeerRowsReply = 68,   // the edge's peer rows (text)
    SettingValue = 69,    // a SettingReply: the value read
    SettingWritten = 70,  // a SettingReply: whether the value was stored, and why not
};

// Whether the number names a kind this version knows.
bool isKnownCoreMessageType(std::uint8_t type);

inline constexpr std::uint32_t kCoreProtocolVersion = 1;

// What the window may send in one message: orders are small, extra options at most a few lines.
inline constexpr std::size_t kMaxOrderBytes = 16 * 1024;
// What the core may send in one message: the whole run log (at most 1 MiB) and its fields.
inline constexpr std::size_t kMaxReportBytes = 1024 * 1024 + 64 * 1024;

struct CoreMessage {
    CoreMessageType type{};
    std::string payload;
};

// A message on the pipe: its length (the type byte and the payload) as four bytes, least
// significant first, then the type byte, then the payload.
std::string encodeCoreMessage(const CoreMessage& message);

// Gathers messages from the bytes as they arrive, in pieces of any size. A length over the cap, a
// length of zero or a kind this version does not know makes the stream bad for good: the sender
// is not one of ours, or not one we can talk to, and the connection is dropped.
class CoreMessageReader {
  public:
    explicit CoreMessageReader(std::size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

    // Takes the bytes; false once the stream is bad.
    bool add(std::string_view bytes);
    // The next whole message, if one has arrived.
    std::optional<CoreMessage> next();
    bool isBad() const { return bad_; }
    // Whether part of a message has arrived but not all of it.
    bool isInsideMessage() const { return !pending_.empty(); }

  private:
    bool checkHeader();

    std::size_t maxMessageBytes_;
    std::string pending_;
    bool bad_ = false;
};

}  // namespace vextral
