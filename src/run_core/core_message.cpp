/*
 * Turns a message into length-prefixed bytes for the pipe and cuts arriving bytes back into
 * messages. The reader gathers the pieces given to add in one buffer, and next takes whole
 * messages off its front. Both check the header that is then at the front, so a bad one is found
 * before its payload has arrived.
 */
#include "run_core/core_message.h"

namespace vextral {

namespace {

constexpr std::size_t kLengthBytes = 4;

// Needs at least four bytes. The last byte is the highest and goes in first: 05 01 00 00 gives
// 0x0105, which is 261. Without the cast to unsigned char, a byte such as 0x80 could be
// sign-extended over the higher bits.
std::uint32_t readLength(std::string_view bytes) {
    std::uint32_t length = 0;
    for (std::size_t i = kLengthBytes; i-- > 0;) {
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return length;
}

}  // namespace

// A new kind must be listed here too, or checkHeader takes it for a bad stream.
bool isKnownCoreMessageType(std::uint8_t type) {
    switch (static_cast<CoreMessageType>(type)) {
        case CoreMessageType::Hello:
        case CoreMessageType::Connect:
        case CoreMessageType::Stop:
        case CoreMessageType::RestartWithOptions:
        case CoreMessageType::LogSince:
        case CoreMessageType::PeerRows:
        case CoreMessageType::ReadSetting:
        case CoreMessageType::WriteSetting:
        case CoreMessageType::State:
        case CoreMessageType::LogLines:
        case CoreMessageType::Refusal:
        case CoreMessageType::Notice:
        case CoreMessageType::PeerRowsReply:
        case CoreMessageType::SettingValue:
        case CoreMessageType::SettingWritten:
            return true;
    }
    return false;
}

std::string encodeCoreMessage(const CoreMessage& message) {
    // The type byte counts, so a Stop with no payload goes out as 01 00 00 00 03.
    const std::uint32_t length = static_cast<std::uint32_t>(message.payload.size() + 1);
    std::string bytes;
    bytes.reserve(kLengthBytes + length);
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
        bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
    bytes.push_back(static_cast<char>(message.type));
    bytes += message.payload;
    return bytes;
}

bool CoreMessageReader::add(std::string_view bytes) {
    if (bad_) {
        return false;
    }
    pending_.append(bytes);
    return checkHeader();
}

bool CoreMessageReader::checkHeader() {
    if (pending_.size() < kLengthBytes + 1) {
        return true;
    }
    const std::uint32_t length = readLength(pending_);
    const auto type = static_cast<std::uint8_t>(pending_[kLengthBytes]);
    if (length == 0 || length > maxMessageBytes_ + 1 || !isKnownCoreMessageType(type)) {
        bad_ = true;
        pending_.clear();
        return false;
    }
    return true;
}

std::optional<CoreMessage> CoreMessageReader::next() {
    if (bad_ || pending_.size() < kLengthBytes + 1) {
        return std::nullopt;
    }
    const std::uint32_t length = readLength(pending_);
    if (pending_.size() < kLengthBytes + length) {
        return std::nullopt;
    }
    CoreMessage message;
    message.type = static_cast<CoreMessageType>(pending_[kLengthBytes]);
    // checkHeader has refused a length of zero, so length - 1 cannot wrap.
    message.payload = pending_.substr(kLengthBytes + 1, length - 1);
    pending_.erase(0, kLengthBytes + length);
    // The following message's header may now be at the front. If it is bad, this message is still
    // returned and the next call gives nothing.
    checkHeader();
    return message;
}

}  // namespace vextral
