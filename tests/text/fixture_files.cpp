/*
 * Reads test data as raw bytes and, as a separate step, expands line ends.
 */
#include "fixture_files.h"

#include <fstream>
#include <iterator>

namespace vextral::testing {

std::string readFixture(const std::string& name) {
    // Binary mode stops Windows from translating line ends; a file that cannot be opened yields an
    // empty string.
    std::ifstream in(std::string(VEXTRAL_TEXT_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string toCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Expects bare LF input: "a\n" gives "a\r\n", but "a\r\n" gives "a\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace vextral::testing
