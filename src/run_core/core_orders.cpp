/*
 * Turns the orders, reports and setting questions that travel between window and core into message
 * payloads and back. A payload carries neither field names nor its own kind, so each decoder must
 * read the same fields in the same order as its encoder wrote them, and the caller picks the
 * decoder by the message's type. The encoders apply no length caps; the decoders do, and they give
 * nothing unless each field reads well and no bytes are left over.
 */
#include "run_core/core_orders.h"

#include <cstdint>

#include "run_core/core_fields.h"

namespace vextral {

namespace {

// Texts the core reports: the status line and the address are short; a log piece or the peer rows
// fill at most one message.
constexpr std::size_t kMaxStatusBytes = 1024;

// The last step of each decoder, called once the fields have been read. Bytes still unread mean
// the payload is not the expected kind or has more fields than this side knows, so the value is
// dropped although its fields read well.
template <typename Value>
std::optional<Value> onlyIfWhole(const CoreFieldReader& reader, Value value) {
    if (!reader.atEnd()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CoreMessage encodeHello() {
    return {CoreMessageType::Hello, CoreFieldWriter().number(kCoreProtocolVersion).take()};
}

// The fixed address is written even when the supernode assigns one, so the payload has the same
// five fields in both cases and the decoder needs no branch.
CoreMessage encodeConnectOrder(const ConnectOrder& order) {
    return {CoreMessageType::Connect, CoreFieldWriter()
                                          .text(order.server)
                                          .text(order.group)
                                          .flag(order.assignedAddress)
                                          .text(order.fixedAddress)
                                          .flag(order.forceRelay)
                                          .take()};
}

CoreMessage encodeRestartOrder(std::string_view extraOptions) {
    return {CoreMessageType::RestartWithOptions, CoreFieldWriter().text(extraOptions).take()};
}

namespace {

// Appends to the caller's writer and returns that same writer, so take() can follow directly. The
// parameter is a non-const reference, which a temporary cannot bind to; this is why the callers
// keep a named writer.
CoreFieldWriter& writeMark(CoreFieldWriter& writer, const RunLogMark& mark) {
    return writer.number(mark.version).number(mark.cutBytes).number(mark.cutLines).number(mark.end);
}

// Reads the four numbers in writeMark's order, one statement each so that the order is plain. The
// reader is left just behind the mark, and the caller checks that nothing follows.
std::optional<RunLogMark> readMark(CoreFieldReader& reader) {
    const std::optional<std::uint64_t> version = reader.number();
    const std::optional<std::uint64_t> cutBytes = reader.number();
    const std::optional<std::uint64_t> cutLines = reader.number();
    const std::optional<std::uint64_t> end = reader.number();
    if (!version || !cutBytes || !cutLines || !end) {
        return std::nullopt;
    }
    return RunLogMark{*version, *cutBytes, *cutLines, *end};
}

}  // namespace

CoreMessage encodeLogSince(const RunLogMark& mark) {
    CoreFieldWriter writer;
    return {CoreMessageType::LogSince, writeMark(writer, mark).take()};
}

CoreMessage encodeRunCoreState(const RunCoreState& state) {
    return {CoreMessageType::State, CoreFieldWriter()
                                        .text(state.status)
                                        .text(state.virtualAddress)
                                        .flag(state.running)
                                        .flag(state.busy)
                                        .take()};
}

// Eight fields go out: the text, the replace flag, the change's own cut bytes and lines, then the
// mark's version, cut bytes, cut lines and end. The two cut pairs are separate values and must not
// be swapped.
CoreMessage encodeRunLogChange(const RunLogChange& change) {
    CoreFieldWriter writer;
    writer.text(change.text).flag(change.replace).number(change.cutBytes).number(change.cutLines);
    return {CoreMessageType::LogLines, writeMark(writer, change.mark).take()};
}

// The type is not checked against the payload. Kinds sent this way look the same inside, and only
// the type byte tells them apart.
CoreMessage encodeText(CoreMessageType type, std::string_view text) {
    return {type, CoreFieldWriter().text(text).take()};
}

std::optional<std::uint32_t> decodeHello(std::string_view payload) {
    CoreFieldReader reader(payload);
    const std::optional<std::uint64_t> version = reader.number();
    // The number is read as 64 bits, so it is checked before it is narrowed: 4294967297 would
    // otherwise turn into 1 and pass for the current protocol version. Whether the version suits
    // is left to the caller.
    if (!version || *version > UINT32_MAX) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, static_cast<std::uint32_t>(*version));
}

// Checks form only: the lengths of the three texts (255, 255 and 64 bytes at most) and that both
// flags read well. What the texts say is not looked at here, nor whether a fixed address is there
// when assigned is false.
std::optional<ConnectOrder> decodeConnectOrder(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> server = reader.text(kMaxServerBytes);
    std::optional<std::string> group = reader.text(kMaxGroupBytes);
    const std::optional<bool> assigned = reader.flag();
    std::optional<std::string> address = reader.text(kMaxAddressBytes);
    const std::optional<bool> relay = reader.flag();
    if (!server || !group || !assigned || !address || !relay) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, ConnectOrder{std::move(*server), std::move(*group), *assigned,
                                            std::move(*address), *relay});
}

std::optional<std::string> decodeRestartOrder(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> options = reader.text(kMaxOrderBytes);
    if (!options) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, std::move(*options));
}

std::optional<RunLogMark> decodeLogSince(std::string_view payload) {
    CoreFieldReader reader(payload);
    const std::optional<RunLogMark> mark = readMark(reader);
    if (!mark) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, *mark);
}

// The status may have 1024 bytes and the address 64. One field over its cap loses the whole state,
// so a longer status line needs a larger cap here.
std::optional<RunCoreState> decodeRunCoreState(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> status = reader.text(kMaxStatusBytes);
    std::optional<std::string> address = reader.text(kMaxAddressBytes);
    const std::optional<bool> running = reader.flag();
    const std::optional<bool> busy = reader.flag();
    if (!status || !address || !running || !busy) {
        return std::nullopt;
    }
    return onlyIfWhole(reader,
                       RunCoreState{std::move(*status), std::move(*address), *running, *busy});
}

std::optional<RunLogChange> decodeRunLogChange(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> text = reader.text(kMaxReportBytes);
    const std::optional<bool> replace = reader.flag();
    const std::optional<std::uint64_t> cutBytes = reader.number();
    const std::optional<std::uint64_t> cutLines = reader.number();
    const std::optional<RunLogMark> mark = readMark(reader);
    // The cut counts travel as 64 bits but are kept as size_t. In a 32-bit build a count of
    // 4294967296 would become 0 when cast, so it is refused; in a 64-bit build these two tests
    // cannot fail. The mark needs no such test, because its brace initialization would not compile
    // if it narrowed.
    if (!text || !replace || !cutBytes || !cutLines || !mark || *cutBytes > SIZE_MAX ||
        *cutLines > SIZE_MAX) {
        return std::nullopt;
    }
    return onlyIfWhole(reader,
                       RunLogChange{std::move(*text), *replace, static_cast<std::size_t>(*cutBytes),
                                    static_cast<std::size_t>(*cutLines), *mark});
}

// Also used by decodePeerRowsReply, which splits the text into lines itself. The cap is that of a
// whole report, so this decoder sets no tighter limit for short texts.
std::optional<std::string> decodeText(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> text = reader.text(kMaxReportBytes);
    if (!text) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, std::move(*text));
}

namespace {

// Setting names are short; a value may be the custom servers' whole list.
constexpr std::size_t kMaxSettingNameBytes = 64;

}  // namespace

CoreMessage encodeReadSetting(std::string_view name) {
    return {CoreMessageType::ReadSetting, CoreFieldWriter().text(name).take()};
}

CoreMessage encodeWriteSetting(const SettingOrder& order) {
    return {CoreMessageType::WriteSetting,
            CoreFieldWriter().text(order.name).text(order.value).take()};
}

// Reads and writes answer with the same three fields, so the receiver must go by the type to know
// whether the text is a value or the reason a write failed.
CoreMessage encodeSettingReply(CoreMessageType type, const SettingReply& reply) {
    return {type, CoreFieldWriter().text(reply.name).flag(reply.stored).text(reply.text).take()};
}

std::optional<std::string> decodeReadSetting(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> name = reader.text(kMaxSettingNameBytes);
    if (!name) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, std::move(*name));
}

// The name may have 64 bytes and the value as many as a whole order, 16384. A longer value is
// refused here, so it is not stored cut short.
std::optional<SettingOrder> decodeWriteSetting(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> name = reader.text(kMaxSettingNameBytes);
    std::optional<std::string> value = reader.text(kMaxOrderBytes);
    if (!name || !value) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, SettingOrder{std::move(*name), std::move(*value)});
}

// The text gets the larger report cap, not the order cap that decodeWriteSetting puts on a value.
std::optional<SettingReply> decodeSettingReply(std::string_view payload) {
    CoreFieldReader reader(payload);
    std::optional<std::string> name = reader.text(kMaxSettingNameBytes);
    const std::optional<bool> stored = reader.flag();
    std::optional<std::string> text = reader.text(kMaxReportBytes);
    if (!name || !stored || !text) {
        return std::nullopt;
    }
    return onlyIfWhole(reader, SettingReply{std::move(*name), *stored, std::move(*text)});
}

}  // namespace vextral
