#include "text/iconv_converter.h"

#include <algorithm>
#include <cerrno>

namespace vextral {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}

IconvConverter::~IconvConverter() {
    if (valid())
        iconv_close(handle_);
}

bool IconvConverter::valid() const {
    return handle_ != kNoConversion;
}

template <typename Text>
Text IconvConverter::run(std::string_view input,
                         std::basic_string_view<typename Text::value_type> replacement,
                         std::size_t skip) {
    constexpr std::size_t unit = sizeof(typename Text::value_type);
    Text output;
    if (!valid())
        return output;
    // The output is written in place. One unit per input byte is room enough for UTF-16 from any
    // byte encoding and for GBK from UTF-16; the room doubles whenever it runs out.
    output.resize(input.size() + 8);
    std::size_t used = 0;  // bytes of the output written
    const auto makeRoom = [&](std::size_t bytes) {
        while (output.size() * unit - used < bytes)
            output.resize(output.size() * 2);
    };
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* const start = reinterpret_cast<char*>(output.data());
        char* out = start + used;
        size_t outLeft = output.size() * unit - used;
        const size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
        used = static_cast<std::size_t>(out - start);
        if (result != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            makeRoom(outLeft + 16);
            continue;
        }
        const std::size_t replacementBytes = replacement.size() * unit;
        makeRoom(replacementBytes);
        std::copy(replacement.begin(), replacement.end(), output.data() + used / unit);
        used += replacementBytes;
        // At least one byte, so that the conversion always moves on.
        const size_t skipped = std::clamp<size_t>(skip, 1, inLeft);
        in += skipped;
        inLeft -= skipped;
    }
    output.resize(used / unit);
    return output;
}

std::string IconvConverter::convert(std::string_view input, std::string_view replacement,
                                    std::size_t skip) {
    return run<std::string>(input, replacement, skip);
}

std::u16string IconvConverter::convertToUtf16(std::string_view input, char16_t replacement,
                                              std::size_t skip) {
    return run<std::u16string>(input, std::u16string_view(&replacement, 1), skip);
}

std::string toUtf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string fromUtf16LeBytes(std::string_view bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;
}

}  // namespace vextral
