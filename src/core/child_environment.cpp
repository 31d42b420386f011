#include "core/child_environment.h"

#include <algorithm>

namespace vextral {
namespace {

bool namesTempVariable(std::wstring_view entry) {
    const auto startsWithName = [entry](std::wstring_view name) {
        if (entry.size() <= name.size() || entry[name.size()] != L'=') {
            return false;
        }
        // `name` is upper case; the entry's letters count in either case.
        return std::equal(name.begin(), name.end(), entry.begin(), [](wchar_t upper, wchar_t c) {
            return (c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c) == upper;
        });
    };
    return startsWithName(L"TEMP") || startsWithName(L"TMP");
}

}  // namespace

std::wstring environmentWithTemp(std::wstring_view block, std::wstring_view tempDirectory) {
    std::wstring directory(tempDirectory);
    // A drive root keeps its backslash ("C:\"); any other folder is written without one.
    while (directory.size() > 3 && directory.back() == L'\\') {
        directory.pop_back();
    }
    std::wstring result;
    while (!block.empty() && block.front() != L'\0') {
        const std::size_t end = std::min(block.find(L'\0'), block.size());
        const std::wstring_view entry = block.substr(0, end);
        if (!namesTempVariable(entry)) {
            result.append(entry);
            result += L'\0';
        }
        block.remove_prefix(std::min(end + 1, block.size()));
    }
    for (const std::wstring_view name : {L"TEMP=", L"TMP="}) {
        result.append(name);
        result.append(directory);
        result += L'\0';
    }
    result += L'\0';
    return result;
}

}  // namespace vextral
