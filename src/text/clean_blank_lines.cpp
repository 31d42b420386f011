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
    return regex.replaceAll("");
}

}  // namespace vextral
