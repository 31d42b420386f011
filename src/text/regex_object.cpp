#include "text/regex_object.h"

#include <array>

#include "text/gbk.h"
#include "text/regex_engine.h"

namespace vextral {
namespace {

// Compiled patterns are immutable; each thread keeps its last few, since callers search the same
// pattern line after line.
std::shared_ptr<const regex::Regex> compileCached(const std::u16string& pattern, bool ignoreCase,
                                                  bool multiLine) {
    struct Entry {
        std::u16string pattern;
        bool ignoreCase = false;
        bool multiLine = false;
        std::shared_ptr<const regex::Regex> regex;
    };
    thread_local std::array<Entry, 8> cache;
    thread_local size_t next = 0;
    for (const Entry& entry : cache) {
        if (entry.regex && entry.pattern == pattern && entry.ignoreCase == ignoreCase &&
            entry.multiLine == multiLine)
            return entry.regex;
    }
    std::shared_ptr<const regex::Regex> regex =
        regex::Regex::compile(pattern, ignoreCase, multiLine);
    if (regex) {
        cache[next] = {pattern, ignoreCase, multiLine, regex};
        next = (next + 1) % cache.size();
    }
    return regex;
}

void replaceAllText(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

struct RegexObject::State {
    bool searched = false;  // a search was made: the pattern is known
    std::string pattern;
    std::shared_ptr<const regex::Regex> engine;  // absent after a failed search
    bool global = true;
    std::u16string subject;
    int groups = 0;
    // 2 * (groups + 1) offsets per match, in UTF-16 units of the subject; -1 for a group that did
    // not take part.
    std::vector<int32_t> slots;

    int matchCount() const {
        return engine ? static_cast<int>(slots.size() / (2 * (groups + 1))) : 0;
    }
    const int32_t* match(int index) const { return &slots[index * 2 * (groups + 1)]; }

    // Start and end of group `group` (0: the whole match) of match `index` (0-based); false when
    // out of range or not taking part.
    bool span(int index, int group, int32_t& begin, int32_t& end) const {
        if (index < 0 || index >= matchCount() || group < 0 || group > groups)
            return false;
        begin = match(index)[2 * group];
        end = match(index)[2 * group + 1];
        return begin >= 0 && end >= 0;
    }

    std::string text(int index, int group, int* position) const {
        int32_t begin, end;
        if (!span(index, group, begin, end)) {
            if (position)
                *position = -1;
            return std::string();
        }
        // The group's own start, in bytes of the GBK subject (a character that is not GBK became
        // one unit per byte, so the byte count survives the round trip).
        if (position)
            *position = static_cast<int>(
                utf16ToGbk(std::u16string_view(subject).substr(0, static_cast<size_t>(begin)))
                    .size());
        return utf16ToGbk(std::u16string_view(subject).substr(begin, end - begin));
    }

    void expand(std::u16string_view replacement, int index, std::u16string& out) const {
        const int32_t* m = match(index);
        std::u16string_view whole(subject);
        auto group = [&](int g) {
            if (m[2 * g] >= 0 && m[2 * g + 1] >= 0)
                out.append(whole.substr(m[2 * g], m[2 * g + 1] - m[2 * g]));
        };
        auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        for (size_t i = 0; i < replacement.size(); ++i) {
            char16_t c = replacement[i];
            char16_t next = i + 1 < replacement.size() ? replacement[i + 1] : u'\0';
            if (c != u'$' || next == u'\0') {
                out.push_back(c);
            } else if (next == u'$') {
                out.push_back(u'$');
                ++i;
            } else if (next == u'&') {
                group(0);
                ++i;
            } else if (next == u'`') {
                out.append(whole.substr(0, m[0]));
                ++i;
            } else if (next == u'\'') {
                out.append(whole.substr(m[1]));
                ++i;
            } else if (digit(next)) {
                int one = next - u'0';
                int two = i + 2 < replacement.size() && digit(replacement[i + 2])
                              ? one * 10 + (replacement[i + 2] - u'0')
                              : -1;
                if (two >= 1 && two <= groups) {
                    group(two);
                    i += 2;
                } else if (one >= 1 && one <= groups) {
                    group(one);
                    ++i;
                } else {
                    out.push_back(u'$');
                }
            } else {
                out.push_back(u'$');
            }
        }
    }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}
RegexObject::~RegexObject() = default;

bool RegexObject::search(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiLine, bool global, bool quotePlaceholder) {
    State& s = *state_;
    s = State();
    s.searched = true;
    s.pattern = std::string(pattern);
    if (quotePlaceholder)
        replaceAllText(s.pattern, "#引号", "\"");
    s.global = global;
    s.engine = compileCached(gbkToUtf16(s.pattern), !caseSensitive, multiLine);
    if (!s.engine)
        return false;
    s.subject = gbkToUtf16(subject);
    s.groups = s.engine->groupCount();

    thread_local regex::Scratch scratch;
    std::vector<int32_t> slots;
    size_t at = 0;
    while (at <= s.subject.size() && s.engine->find(s.subject, at, scratch, slots)) {
        s.slots.insert(s.slots.end(), slots.begin(), slots.end());
        if (!global)
            break;
        // After an empty match the next search starts one position later.
        at = static_cast<size_t>(slots[1]) + (slots[1] == slots[0] ? 1 : 0);
    }
    return true;
}

std::string RegexObject::getPattern() const {
    return state_->searched ? state_->pattern : "";
}

std::string RegexObject::replaceAll(std::string_view replacement) const {
    const State& s = *state_;
    if (!s.engine)
        return std::string();
    std::u16string rep = gbkToUtf16(replacement);
    std::u16string out;
    out.reserve(s.subject.size());
    size_t last = 0;
    for (int i = 0; i < s.matchCount(); ++i) {
        const int32_t* m = s.match(i);
        out.append(s.subject, last, static_cast<size_t>(m[0]) - last);
        s.expand(rep, i, out);
        last = static_cast<size_t>(m[1]);
    }
    out.append(s.subject, last);
    return utf16ToGbk(out);
}

int RegexObject::matchCount() const {
    return state_->matchCount();
}

std::string RegexObject::matchText(int matchIndex, int* position) const {
    return state_->text(matchIndex - 1, 0, position);
}

std::string RegexObject::groupText(int matchIndex, int groupIndex, int* position) const {
    if (groupIndex < 1) {
        if (position)
            *position = -1;
        return std::string();
    }
    return state_->text(matchIndex - 1, groupIndex, position);
}

int RegexObject::groupCount() const {
    return state_->matchCount() > 0 ? state_->groups : 0;
}

}  // namespace vextral
