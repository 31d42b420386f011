#pragma once

#include <windows.h>

#include <gtest/gtest.h>

namespace vextral {

// Whether `side` stands where a side window opens: `gap` pixels right of the main window, level
// with its top, and with the size given.
inline testing::AssertionResult standsBeside(HWND main, HWND side, int width, int height,
                                             int gap = 5) {
    RECT mainPlace{};
    RECT place{};
    GetWindowRect(main, &mainPlace);
    GetWindowRect(side, &place);
    const int sideWidth = place.right - place.left;
    const int sideHeight = place.bottom - place.top;
    if (place.left == mainPlace.right + gap && place.top == mainPlace.top && sideWidth == width &&
        sideHeight == height) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the window stands at " << place.left << "," << place.top << " with the size "
           << sideWidth << "x" << sideHeight << "; beside the main window is "
           << mainPlace.right + gap << "," << mainPlace.top << " with the size " << width << "x"
           << height;
}

}  // namespace vextral
