/*
 * Checks how a launcher path is divided into directory and file name, including paths where one of
 * the two comes out empty.
 */
#include "ui/launcher_path.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

// The backslash at the cut lands in neither part, so "C:\dir\" gives "C:\dir" and an empty file
// name.
TEST(SplitLauncherPath, CutsAtTheLastBackslashCharacter) {
    const struct {
        std::string path;
        std::string directory;
        std::string fileName;
    } cases[] = {
        {"C:\\a b\\vextral.exe", "C:\\a b", "vextral.exe"},
        {"vextral.exe", "", "vextral.exe"},
        {"C:\\dir\\", "C:\\dir", ""},
        // "\xD5\x5C" is one GBK character whose trail byte is 0x5C.
        {"C:\\\xD5\x5C.exe", "C:", "\xD5\x5C.exe"},
    };
    for (const auto& c : cases) {
        const LauncherPathParts parts = splitLauncherPath(c.path);
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.fileName, c.fileName) << c.path;
    }
}

}  // namespace
}  // namespace vextral
