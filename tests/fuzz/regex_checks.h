#pragma once

#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/regex_object.h"

namespace vextral::fuzz {

// What every search result must keep to, whatever the pattern: matches in order and without
// overlap, each match and group the text of the subject at its position, and the subject
// rebuilt whole when each match is replaced by itself. `subject` as GBK text is `gbkSubject`.
inline void checkSearchResult(const RegexObject& regex, std::string_view subject,
                              std::string_view gbkSubject, bool global) {
    const int count = regex.matchCount();
    FUZZ_CHECK(count >= 0);
    if (!global)
        FUZZ_CHECK(count <= 1);
    const bool comparable = gbkSubject == subject;
    const int groups = regex.groupCount();
    FUZZ_CHECK(groups >= 0);
    int previousEnd = 0;
    for (int i = 1; i <= count; ++i) {
        int position = -2;
        const std::string match = regex.matchText(i, &position);
        FUZZ_CHECK(position >= 0 && static_cast<std::size_t>(position) <= subject.size());
        if (comparable) {
            FUZZ_CHECK(subject.substr(position, match.size()) == match);
            FUZZ_CHECK(position >= previousEnd);
            previousEnd = position + static_cast<int>(match.size());
        }
        for (int g = 1; g <= groups && g <= 12; ++g) {
            int groupPosition = -2;
            const std::string group = regex.groupText(i, g, &groupPosition);
            FUZZ_CHECK(groupPosition >= -1);
            if (groupPosition >= 0 && comparable)
                FUZZ_CHECK(subject.substr(groupPosition, group.size()) == group);
        }
    }
    int outside = 0;
    FUZZ_CHECK(regex.matchText(count + 1, &outside).empty() && outside == -1);
    FUZZ_CHECK(regex.matchText(0, &outside).empty() && outside == -1);
    if (count > 0)
        FUZZ_CHECK(regex.replaceAll("$&") == gbkSubject);
}

}  // namespace vextral::fuzz
