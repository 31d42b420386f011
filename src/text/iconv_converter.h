#pragma once

#include <iconv.h>

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

namespace vextral {

// iconv's name of UTF-16 in the host's byte order: its output is the memory of a std::u16string.
inline constexpr const char* kHostUtf16 =
    std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";

// One iconv conversion (native build only), closed when it goes.
class IconvConverter {
  public:
    // `to` and `from` are iconv's encoding names, such as "UTF-16LE" and "CP936".
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // False when iconv has no conversion between the two encodings; convert then gives nothing.
    bool valid() const;

    // Converts all of `input` and returns the output bytes. Where a sequence cannot be converted
    // (malformed, cut off at the end, or without a counterpart in the target encoding),
    // `replacement` goes to the output and the conversion resumes `skip` bytes further on (at
    // least one).
    std::string convert(std::string_view input, std::string_view replacement, std::size_t skip);
    // The same for a converter to kHostUtf16, straight into the text (no second copy of it).
    std::u16string convertToUtf16(std::string_view input, char16_t replacement, std::size_t skip);

  private:
    template <typename Text>
    Text run(std::string_view input, std::basic_string_view<typename Text::value_type> replacement,
             std::size_t skip);

    iconv_t handle_;
};

// UTF-16 text as the bytes of the "UTF-16LE" encoding, and back (an odd last byte is dropped).
std::string toUtf16LeBytes(std::u16string_view text);
std::u16string fromUtf16LeBytes(std::string_view bytes);

}  // namespace vextral
