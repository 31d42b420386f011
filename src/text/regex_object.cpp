#include "text/regex_object.h"

#include <array>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/gbk.h"
#include "text/regex_engine.h"
#include "text/regex_scratch_pool.h"

namespace vextral {
namespace {

// A UTF-16 buffer whose growth leaves the new units uninitialised: every unit is written at once.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Utf16Buffer = std::vector<char16_t, UninitializedAllocator<char16_t>>;

// ASCII is the same in GBK and UTF-16; the conversion service is needed only beyond it.
void toUtf16(std::string_view gbk, Utf16Buffer& out) {
    out.resize(gbk.size());
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; gbk.size() - i >= 16; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gbk.data() + i));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i + 8]), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < gbk.size(); ++i) {
        auto c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x80) {
            std::u16string converted = gbkToUtf16(gbk);
            out.assign(converted.begin(), converted.end());
            return;
        }
        out[i] = c;
    }
}

std::u16string toUtf16(std::string_view gbk) {
    Utf16Buffer buffer;
    toUtf16(gbk, buffer);
    return std::u16string(buffer.begin(), buffer.end());
}

// Compiled patterns are immutable and shared by every thread; the last few are kept, since
// callers search the same pattern line after line. They are known by their GBK text. (Shared
// under a lock rather than kept per thread: see ScratchLease for why nothing here is
// thread_local.)
std::shared_ptr<const regex::Regex> compileCached(const std::string& pattern, bool ignoreCase,
                                                  bool multiLine) {
    struct Entry {
        std::string pattern;
        bool ignoreCase = false;
        bool multiLine = false;
        std::shared_ptr<const regex::Regex> regex;
    };
    struct Cache {
        std::mutex mutex;
        std::array<Entry, 8> entries;
        size_t next = 0;
    };
    // Never destroyed: a search may still run on another thread while the process exits.
    static Cache* const cache = new Cache;
    {
        const std::lock_guard lock(cache->mutex);
        for (const Entry& entry : cache->entries) {
            if (entry.regex && entry.pattern == pattern && entry.ignoreCase == ignoreCase &&
                entry.multiLine == multiLine)
                return entry.regex;
        }
    }
    std::shared_ptr<const regex::Regex> regex =
        regex::Regex::compile(toUtf16(pattern), ignoreCase, multiLine);
    if (regex) {
        const std::lock_guard lock(cache->mutex);
        cache->entries[cache->next] = {pattern, ignoreCase, multiLine, regex};
        cache->next = (cache->next + 1) % cache->entries.size();
    }
    return regex;
}

std::string toGbk(std::u16string_view text) {
    char16_t high = 0;
    for (char16_t c : text)
        high |= c;
    if (high >= 0x80)
        return utf16ToGbk(text);
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i]);
    return out;
}

std::string replaceAllText(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t last = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, last)) {
        out.append(text.substr(last, at - last)).append(to);
        last = at + from.size();
    }
    out.append(text.substr(last));
    return out;
}

bool allAscii(std::string_view text) {
    size_t i = 0;
    unsigned char high = 0;
#if defined(__SSE2__)
    auto load = [&](size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    };
    __m128i any = _mm_setzero_si128();
    for (; text.size() - i >= 64; i += 64) {
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(load(i), load(i + 16)),
                                             _mm_or_si128(load(i + 32), load(i + 48))));
    }
    for (; text.size() - i >= 16; i += 16)
        any = _mm_or_si128(any, load(i));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    return high < 0x80;
}

// Expands "$n", "$nn", "$&", "$`", "$'" and "$$" of `replacement` for the match `m` of `whole`.
template <class Unit>
void expand(std::basic_string_view<Unit> whole, std::basic_string_view<Unit> replacement,
            const int32_t* m, int groups, std::basic_string<Unit>& out) {
    auto group = [&](int g) {
        if (m[2 * g] >= 0 && m[2 * g + 1] >= 0)
            out.append(whole.substr(m[2 * g], m[2 * g + 1] - m[2 * g]));
    };
    auto digit = [](Unit c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < replacement.size(); ++i) {
        Unit c = replacement[i];
        Unit next = i + 1 < replacement.size() ? replacement[i + 1] : Unit(0);
        if (c != '$' || next == 0) {
            out.push_back(c);
        } else if (next == '$') {
            out.push_back('$');
            ++i;
        } else if (next == '&') {
            group(0);
            ++i;
        } else if (next == '`') {
            out.append(whole.substr(0, m[0]));
            ++i;
        } else if (next == '\'') {
            out.append(whole.substr(m[1]));
            ++i;
        } else if (digit(next)) {
            int one = next - '0';
            int two = i + 2 < replacement.size() && digit(replacement[i + 2])
                          ? one * 10 + (replacement[i + 2] - '0')
                          : -1;
            if (two >= 1 && two <= groups) {
                group(two);
                i += 2;
            } else if (one >= 1 && one <= groups) {
                group(one);
                ++i;
            } else {
                out.push_back('$');
            }
        } else {
            out.push_back('$');
        }
    }
}

template <class Unit>
std::basic_string<Unit> replaceMatches(std::basic_string_view<Unit> whole,
                                       std::basic_string_view<Unit> replacement,
                                       const std::vector<int32_t>& slots, int groups) {
    std::basic_string<Unit> out;
    out.reserve(whole.size());
    size_t last = 0;
    const size_t stride = 2 * (groups + 1);
    for (size_t at = 0; at < slots.size(); at += stride) {
        const int32_t* m = &slots[at];
        out.append(whole.substr(last, static_cast<size_t>(m[0]) - last));
        expand(whole, replacement, m, groups, out);
        last = static_cast<size_t>(m[1]);
    }
    out.append(whole.substr(last));
    return out;
}

}  // namespace

struct RegexObject::State {
    bool searched = false;  // a search was made: the pattern is known
    std::string pattern;
    std::shared_ptr<const regex::Regex> engine;  // absent after a failed search
    bool global = true;
    // An ASCII subject is matched as it is (its bytes are its UTF-16 units); any other in UTF-16.
    bool ascii = false;
    std::string asciiSubject;
    Utf16Buffer subjectUnits;
    std::u16string_view subject() const { return {subjectUnits.data(), subjectUnits.size()}; }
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
        if (ascii) {
            if (position)
                *position = begin;
            return asciiSubject.substr(begin, end - begin);
        }
        // The group's own start, in bytes of the GBK subject (a character that is not GBK became
        // one unit per byte, so the byte count survives the round trip).
        if (position)
            *position =
                static_cast<int>(toGbk(subject().substr(0, static_cast<size_t>(begin))).size());
        return toGbk(subject().substr(begin, end - begin));
    }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}
RegexObject::~RegexObject() = default;

bool RegexObject::search(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiLine, bool global, bool quotePlaceholder) {
    State& s = *state_;
    s = State();
    s.searched = true;
    s.pattern = quotePlaceholder ? replaceAllText(pattern, "#引号", "\"") : std::string(pattern);
    s.global = global;
    s.engine = compileCached(s.pattern, !caseSensitive, multiLine);
    if (!s.engine)
        return false;
    s.groups = s.engine->groupCount();
    s.ascii = allAscii(subject);
    if (s.ascii)
        s.asciiSubject = std::string(subject);
    else
        toUtf16(subject, s.subjectUnits);

    regex::ScratchLease lease;
    regex::Scratch& scratch = *lease;
    std::vector<int32_t> slots;
    const size_t size = s.ascii ? s.asciiSubject.size() : s.subjectUnits.size();
    size_t at = 0;
    while (at <= size && (s.ascii ? s.engine->find(s.asciiSubject, at, scratch, slots)
                                  : s.engine->find(s.subject(), at, scratch, slots))) {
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
    if (s.ascii) {
        // The replacement's GBK text as its round trip through UTF-16 would leave it.
        std::string rep =
            allAscii(replacement) ? std::string(replacement) : toGbk(toUtf16(replacement));
        return replaceMatches<char>(s.asciiSubject, rep, s.slots, s.groups);
    }
    return toGbk(replaceMatches<char16_t>(s.subject(), toUtf16(replacement), s.slots, s.groups));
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
