#include "text/clean_blank_lines.h"

#include "text/regex_object.h"

namespace vextral {

std::string cleanBlankLines(std::string_view text) {
    std::string_view rest = text;
    if (rest.substr(0, 2) == "\r\n")
        rest.remove_prefix(2);
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n")
        rest.remove_suffix(2);
    // A CR that starts the text or a line, an LF that ends the text or a line: the empty lines.
    RegexObject regex;
    if (!regex.search("(?:^\\r|\\n$)", rest))
        return std::string(text);
    std::string cleaned = regex.replaceAll("");
    // Blank lines at either end leave half a line break behind (an LF first, a CR last), since
    // each break character is judged on its own; such a half is no line and would reach the
    // caller's text as a stray control character.
    if (!cleaned.empty() && cleaned.front() == '\n')
        cleaned.erase(0, 1);
    if (!cleaned.empty() && cleaned.back() == '\r')
        cleaned.pop_back();
    return cleaned;
}

}  // namespace vextral
