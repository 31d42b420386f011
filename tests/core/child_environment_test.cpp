#include "core/child_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

std::wstring block(const std::vector<std::wstring>& entries) {
    std::wstring result;
    for (const std::wstring& entry : entries) {
        result += entry;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

TEST(ChildEnvironment, ReplacesTempAndTmpInAnyCaseAndKeepsEverythingElse) {
    const std::wstring dir = L"C:\\ProgramData\\Vextral\\bin";
    const struct {
        std::vector<std::wstring> given;
        std::vector<std::wstring> expected;
    } cases[] = {
        {{L"=C:=C:\\", L"Path=C:\\Windows", L"TEMP=D:\\junction", L"tmp=D:\\junction", L"USER=b"},
         {L"=C:=C:\\", L"Path=C:\\Windows", L"USER=b", L"TEMP=" + dir, L"TMP=" + dir}},
        // Names that only begin like TEMP or TMP stay.
        {{L"TEMPLATE=x", L"TMPDIR=y", L"Temp=z"},
         {L"TEMPLATE=x", L"TMPDIR=y", L"TEMP=" + dir, L"TMP=" + dir}},
        {{}, {L"TEMP=" + dir, L"TMP=" + dir}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(environmentWithTemp(block(c.given), dir), block(c.expected));
        EXPECT_EQ(environmentWithTemp(block(c.given), dir + L"\\"), block(c.expected));
    }
}

TEST(ChildEnvironment, AnUnterminatedBlockEndsAtItsLastEntry) {
    EXPECT_EQ(environmentWithTemp(std::wstring(L"A=1\0B=2", 7), L"X:\\t"),
              block({L"A=1", L"B=2", L"TEMP=X:\\t", L"TMP=X:\\t"}));
}

}  // namespace
}  // namespace vextral
