/*
 * Runs the toggle against the machine's real registry instead of a fake entry. The fixture clears
 * the Run value before a test and restores the earlier state after it, so the tests do not depend
 * on each other or on what was there. One test also looks at the value through the 64-bit view, to
 * show where it really landed.
 */
#include "ui/run_key_autostart_entry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "settings/machine_registry.h"

namespace vextral {
namespace {

// Keeps whatever entry the prefix had and puts it back afterwards.
class RunKeyAutostartEntryTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = readMachineText(kRunKey, kRunValueName);
        // The toggle test expects to find no entry at its start.
        deleteMachineValue(kRunKey, kRunValueName);
    }
    void TearDown() override {
        if (saved_) {
            writeMachineText(kRunKey, kRunValueName, *saved_);
        } else {
            // Nothing was saved, so a value left by the test has to go; UpperCaseAutoCounts, for
            // one, writes an entry and does not delete it.
            deleteMachineValue(kRunKey, kRunValueName);
        }
    }

    // KEY_WOW64_64KEY selects the 64-bit view whatever the bitness of this process. Without it a
    // 32-bit build would be redirected, and the two paths could not be told apart. A key that
    // cannot be opened counts as not visible.
    static bool visibleIn64BitViewAt(const wchar_t* keyPath) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                          &key) != ERROR_SUCCESS) {
            return false;
        }
        // With null for type, data and size, the call only tells whether the value exists.
        const LONG status = RegQueryValueExW(key, L"Vextral", nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    RunKeyAutostartEntry entry;

  private:
    std::optional<std::string> saved_;
};

TEST_F(RunKeyAutostartEntryTest, ToggleWritesAndDeletesTheRunValueOfThe32BitView) {
    const std::string path = "C:\\Program Files (x86)\\我的 工具\\vextral.exe";
    EXPECT_EQ(entry.readEntry(), std::nullopt);
    EXPECT_FALSE(readAutostartState(entry));

    const AutostartToggleResult on = toggleAutostart(entry, kAutostartCaptionOff, path);
    EXPECT_EQ(on.caption, kAutostartCaptionOn);
    EXPECT_EQ(on.notice, kAutostartAddedNotice);
    EXPECT_EQ(entry.readEntry(), "\"C:\\Program Files (x86)\\我的 工具\\vextral.exe\" auto");
    EXPECT_TRUE(readAutostartState(entry));
    // A 64-bit process sees the 32-bit program's Run entries under Wow6432Node.
    EXPECT_TRUE(
        visibleIn64BitViewAt(L"software\\Wow6432Node\\microsoft\\windows\\CurrentVersion\\Run"));
    EXPECT_FALSE(visibleIn64BitViewAt(L"software\\microsoft\\windows\\CurrentVersion\\Run"));

    const AutostartToggleResult off = toggleAutostart(entry, on.caption, path);
    EXPECT_EQ(off.caption, kAutostartCaptionOff);
    EXPECT_EQ(entry.readEntry(), std::nullopt);
    EXPECT_TRUE(entry.deleteEntry());  // already gone: still fine
}

TEST_F(RunKeyAutostartEntryTest, UpperCaseAutoCounts) {
    ASSERT_TRUE(entry.writeEntry("\"C:\\V\\vextral.exe\" AUTO"));
    EXPECT_TRUE(readAutostartState(entry));
}

}  // namespace
}  // namespace vextral
