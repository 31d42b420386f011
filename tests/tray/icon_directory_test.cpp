#include "tray/icon_directory.h"

#include <gtest/gtest.h>

#include <vector>

namespace vextral {
namespace {

// An icon directory with images of these widths (0 stands for 256); the images themselves are
// not read.
std::vector<unsigned char> directoryOf(const std::vector<int>& widths) {
    std::vector<unsigned char> file = {0, 0, 1, 0, static_cast<unsigned char>(widths.size()), 0};
    for (int width : widths) {
        const unsigned char entry[16] = {static_cast<unsigned char>(width),
                                         static_cast<unsigned char>(width)};
        file.insert(file.end(), entry, entry + 16);
    }
    return file;
}

TEST(IconDirectory, PicksTheImageOfTheSizeElseTheSmallestLargerElseTheLargest) {
    const std::vector<unsigned char> file = directoryOf({32, 24, 48, 16});
    const struct {
        int size, index;
    } cases[] = {
        {16, 3}, {24, 1}, {32, 0}, {48, 2},  // exact
        {20, 1}, {28, 0}, {40, 2}, {8, 3},   // the next larger one, shrunk
        {64, 2},                             // nothing larger: the largest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iconImageForSize(file, c.size), c.index) << c.size;
    }
    // Width 0 means 256.
    EXPECT_EQ(iconImageForSize(directoryOf({16, 0}), 100), 1);
}

TEST(IconDirectory, NoImageInBytesThatAreNoIconDirectory) {
    const std::vector<unsigned char> cursor = {0, 0, 2, 0, 1, 0};
    const std::vector<unsigned char> empty = {0, 0, 1, 0, 0, 0};
    std::vector<unsigned char> cut = directoryOf({16, 32});
    cut.resize(6 + 16 + 8);  // the second entry is cut off
    EXPECT_EQ(iconImageForSize({}, 16), -1);
    EXPECT_EQ(iconImageForSize(cursor, 16), -1);
    EXPECT_EQ(iconImageForSize(empty, 16), -1);
    EXPECT_EQ(iconImageForSize(cut, 32), 0);
}

}  // namespace
}  // namespace vextral
