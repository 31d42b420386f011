#include "main_window/launcher_path.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

TEST(SplitLauncherPath, CutsAtTheLastBackslashCharacter) {
    const struct {
        std::wstring path;
        std::wstring directory;
        std::wstring fileName;
    } cases[] = {
        {L"C:\\a b\\vextral.exe", L"C:\\a b", L"vextral.exe"},
        {L"vextral.exe", L"", L"vextral.exe"},
        {L"C:\\dir\\", L"C:\\dir", L""},
        // "誠" is one character whose second GBK byte is 0x5C; in wide text it is no backslash.
        {L"C:\\誠.exe", L"C:", L"誠.exe"},
        // Characters outside GBK stay as they are.
        {L"C:\\Users\\Björn\\김 도구\\Vextral.exe", L"C:\\Users\\Björn\\김 도구", L"Vextral.exe"},
    };
    for (const auto& c : cases) {
        const LauncherPathParts parts = splitLauncherPath(c.path);
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.fileName, c.fileName) << c.path;
    }
}

}  // namespace
}  // namespace vextral
