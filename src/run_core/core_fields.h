#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// The fields of a message's payload, in a fixed order that each message kind defines: a flag is
// one byte (0 or 1), a number eight bytes least significant first, a text its length as four bytes
// and then its bytes.
class CoreFieldWriter {
  public:
    CoreFieldWriter& flag(bool value);
    CoreFieldWriter& number(std::uint64_t value);
    CoreFieldWriter& text(std::string_view value);
    std::string take() { return std::move(bytes_); }

  private:
    void put(std::uint64_t value, int byteCount);
    std::string bytes_;
};

// Reads the fields back. Every read checks the bytes left: a short payload, a flag that is neither
// 0 nor 1 or a text longer than its limit makes the reader fail, and it stays failed.
class CoreFieldReader {
  public:
    explicit CoreFieldReader(std::string_view bytes) : rest_(bytes) {}

    std::optional<bool> flag();
    std::optional<std::uint64_t> number();
    std::optional<std::string> text(std::size_t maxBytes);
    // Whether every field was read and nothing is left over.
    bool atEnd() const { return !failed_ && rest_.empty(); }

  private:
    std::optional<std::uint64_t> take(int byteCount);
    std::string_view rest_;
    bool failed_ = false;
};

}  // namespace vextral
