#pragma once

// Reading the flat XML of one scheduled task in the tests.

#include <string>

namespace vextral {

// The text between <name> and </name> inside the first <section ...>...</section>; "<none>" when
// there is none. Enough for the flat document of one task.
inline std::wstring elementText(const std::wstring& xml, const std::wstring& section,
                                const std::wstring& name) {
    const std::size_t sectionStart = xml.find(L"<" + section);
    const std::size_t sectionEnd = xml.find(L"</" + section + L">", sectionStart);
    if (sectionStart == std::wstring::npos || sectionEnd == std::wstring::npos) {
        return L"<none>";
    }
    const std::wstring inside = xml.substr(sectionStart, sectionEnd - sectionStart);
    const std::size_t start = inside.find(L"<" + name + L">");
    const std::size_t end = inside.find(L"</" + name + L">", start);
    if (start == std::wstring::npos || end == std::wstring::npos) {
        return L"<none>";
    }
    const std::size_t content = start + name.size() + 2;
    return inside.substr(content, end - content);
}

}  // namespace vextral
