#pragma once

// The fixture of the end-to-end tests that run an edge: a connect session
// (e2e/connect_session_win.h) per test. The fake edge also records the management requests it
// gets.

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e/connect_session_win.h"

namespace vextral::edge_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;
using testing::waitUntil;

class ConnectEndToEnd : public ::testing::Test, protected ConnectSession {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare()); }
    void TearDown() override { finish(); }
};

// The tip that shows one of the texts, waited for; empty when none showed in time.
inline std::string waitForTip(const std::regex& expected, int milliseconds) {
    std::string found;
    waitFor(
        [&] {
            for (const std::string& text : shownTipTexts()) {
                if (std::regex_match(text, expected)) {
                    found = text;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

}  // namespace vextral::edge_e2e
