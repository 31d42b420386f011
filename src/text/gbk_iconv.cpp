// GBK conversions of the native build, over iconv's CP936 tables.
#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace vextral {
namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns false at an invalid or unconvertible sequence,
    // leaving `in` pointing at it. The output is appended to `out`.
    bool convert(const char*& in, size_t& inLeft, std::string& out) {
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            size_t result = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(buffer, outPtr - buffer);
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

  private:
    iconv_t handle_;
};

std::u16string bytesToUtf16(const std::string& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;
}

std::string utf16ToBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
    Converter converter("UTF-16LE", "CP936");
    if (!converter.valid())
        return {};
    std::string utf16Bytes;
    const char* in = gbk.data();
    size_t inLeft = gbk.size();
    while (!converter.convert(in, inLeft, utf16Bytes)) {
        // An invalid byte: mark it and resume after it (a lone lead byte at the end included).
        utf16Bytes.append("\xFD\xFF", 2);
        ++in;
        --inLeft;
    }
    return bytesToUtf16(utf16Bytes);
}

std::string utf16ToGbk(std::u16string_view text) {
    Converter converter("CP936", "UTF-16LE");
    if (!converter.valid())
        return {};
    std::string bytes = utf16ToBytes(text);
    std::string gbk;
    const char* in = bytes.data();
    size_t inLeft = bytes.size();
    while (!converter.convert(in, inLeft, gbk)) {
        // Unconvertible character or lone surrogate: one "?" per UTF-16 unit skipped.
        gbk.push_back('?');
        in += 2;
        inLeft -= 2;
    }
    return gbk;
}

}  // namespace vextral
