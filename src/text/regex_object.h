#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// One regular-expression search over one GBK text, and questions about its result.
//
// The dialect is that of the Windows scripting engine (ECMAScript-like): "." matches everything
// but LF, multi-line "^" and "$" also match after and before CR and LF, "\w" is ASCII only.
// Matching runs on the UTF-16 form of the texts. Match and group indexes count from 1.
// Nothing throws: a failed search leaves the object answering as if nothing matched.
// The engine bounds the work of every search (see regex_engine.h); a search that runs out of its
// step budget ends there, keeping the matches found before.
class RegexObject {
  public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Compiles `pattern` and finds its matches in `subject`. True when the pattern compiled (also
    // when nothing matched). With `quotePlaceholder` every "#引号" in the pattern stands for '"'.
    bool search(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                bool multiLine = true, bool global = true, bool quotePlaceholder = false);

    std::string getPattern() const;
    // The subject with each match (only the first when the search was not global) replaced by
    // `replacement`, in which "$n", "$&", "$`", "$'" and "$$" are expanded.
    std::string replaceAll(std::string_view replacement) const;
    int matchCount() const;
    // `position`, when given, receives the 0-based byte offset of the returned text in the subject
    // (where the match or the group itself starts), or -1 when the index is out of range or the
    // group did not take part.
    std::string matchText(int matchIndex, int* position = nullptr) const;
    std::string groupText(int matchIndex, int groupIndex, int* position = nullptr) const;
    int groupCount() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vextral
