// Character-set decoding of the native build, over iconv.
#include <iconv.h>

#include <cerrno>

#include "http/charset.h"

namespace vextral {
namespace {

class IconvHandle {
  public:
    explicit IconvHandle(const char* from) : handle_(iconv_open("UTF-16LE", from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(handle_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

void appendUtf16(std::u16string& text, const char* bytes, size_t size) {
    for (size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
}

}  // namespace

std::optional<std::u16string> decodeWithSystem(const CharsetEntry& charset,
                                               std::string_view bytes) {
    IconvHandle converter(charset.iconvName);
    if (!converter.valid())
        return std::nullopt;
    std::u16string text;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        appendUtf16(text, buffer, out - buffer);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // A malformed or cut-off sequence: mark the offending byte and go on after it.
            text.push_back(u'\uFFFD');
            ++in;
            --inLeft;
        }
    }
    return text;
}

}  // namespace vextral
