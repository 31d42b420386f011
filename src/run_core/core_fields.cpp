/*
 * Packs flags, numbers and texts into bytes and reads them back, with put and take as the shared
 * little-endian steps. The bytes carry no field types, so the reader must ask in the order of
 * writing; it consumes its view from the front and does not own those bytes.
 */
#include "run_core/core_fields.h"

namespace vextral {

CoreFieldWriter& CoreFieldWriter::flag(bool value) {
    put(value ? 1 : 0, 1);
    return *this;
}

CoreFieldWriter& CoreFieldWriter::number(std::uint64_t value) {
    put(value, 8);
    return *this;
}

CoreFieldWriter& CoreFieldWriter::text(std::string_view value) {
    // "ab" becomes 02 00 00 00 61 62.
    put(value.size(), 4);
    bytes_.append(value);
    return *this;
}

void CoreFieldWriter::put(std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::optional<std::uint64_t> CoreFieldReader::take(int byteCount) {
    if (failed_ || rest_.size() < static_cast<std::size_t>(byteCount)) {
        failed_ = true;
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // Runs from the last byte down, so the first ends up lowest: 2C 01 gives 1 * 256 + 44 = 300.
    for (int i = byteCount; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)]);
    }
    rest_.remove_prefix(static_cast<std::size_t>(byteCount));
    return value;
}

std::optional<bool> CoreFieldReader::flag() {
    const std::optional<std::uint64_t> value = take(1);
    if (!value || *value > 1) {
        failed_ = true;
        return std::nullopt;
    }
    return *value == 1;
}

std::optional<std::uint64_t> CoreFieldReader::number() {
    return take(8);
}

std::optional<std::string> CoreFieldReader::text(std::size_t maxBytes) {
    const std::optional<std::uint64_t> length = take(4);
    // Checked before substr, which would quietly shorten the text: a length of 100 with 10 bytes
    // left fails.
    if (!length || *length > maxBytes || *length > rest_.size()) {
        failed_ = true;
        return std::nullopt;
    }
    std::string value(rest_.substr(0, static_cast<std::size_t>(*length)));
    rest_.remove_prefix(static_cast<std::size_t>(*length));
    return value;
}

}  // namespace vextral
