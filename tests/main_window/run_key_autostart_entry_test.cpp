#include "main_window/run_key_autostart_entry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/machine_registry.h"

namespace vextral {
namespace {

// Which launcher may be switched on is decided (and tested) apart: here every one may.
const AdministratorsOnlyCheck kEveryLauncher = [](std::wstring_view path) {
    return ProgramPlaceReading{ProgramPlace::AdministratorsOnly, std::wstring(path)};
};

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

UniqueKey openForQuery(const wchar_t* keyPath, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return UniqueKey(key);
}

constexpr const wchar_t* kRunKeyPath = L"software\\microsoft\\windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRedirectedRunKeyPath =
    L"software\\Wow6432Node\\microsoft\\windows\\CurrentVersion\\Run";

// Whether the registry has a 64-bit view beside the 32-bit one: a 64-bit process, or a 32-bit one
// under WoW64. A 32-bit system (a 32-bit Wine prefix) has one view only.
bool systemHas64BitView() {
    BOOL wow64 = FALSE;
    return sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
}

// Keeps whatever entry the prefix had and puts it back afterwards.
class RunKeyAutostartEntryTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = readMachineWideText(kRunKey, kRunValueName);
        deleteMachineValue(kRunKey, kRunValueName);
    }
    void TearDown() override {
        if (saved_) {
            writeMachineWideText(kRunKey, kRunValueName, *saved_);
        } else {
            deleteMachineValue(kRunKey, kRunValueName);
        }
    }

    static bool visibleIn64BitViewAt(const wchar_t* keyPath) {
        const UniqueKey key = openForQuery(keyPath, KEY_WOW64_64KEY);
        return key && RegQueryValueExW(key.get(), L"Vextral", nullptr, nullptr, nullptr, nullptr) ==
                          ERROR_SUCCESS;
    }

    // The Run value as the registry holds it, read in the 32-bit view without the code under
    // test: its type and its UTF-16 text up to the terminating zero.
    static std::wstring rawValueIn32BitView(DWORD& type) {
        const UniqueKey key = openForQuery(kRunKeyPath, KEY_WOW64_32KEY);
        std::vector<wchar_t> buffer(1024, L'\0');
        DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (!key ||
            RegQueryValueExW(key.get(), L"Vextral", nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
            return L"<missing>";
        }
        return std::wstring(buffer.data());
    }

    RunKeyAutostartEntry entry;

  private:
    std::optional<std::wstring> saved_;
};

// Launcher paths of every kind: Chinese, and a user name that GBK cannot hold (it would come
// back as "Bj?rn"), with blanks.
TEST_F(RunKeyAutostartEntryTest, ToggleWritesAndDeletesTheRunValueOfThe32BitView) {
    const std::wstring paths[] = {
        L"C:\\Program Files (x86)\\我的 工具\\vextral.exe",
        L"C:\\Users\\Björn 김민준\\AppData\\Local\\Vextral ø\\vextral.exe",
    };
    for (const std::wstring& path : paths) {
        const std::wstring expected = L"\"" + path + L"\" auto";
        EXPECT_EQ(entry.readEntry(), std::nullopt);
        EXPECT_FALSE(readAutostartState(entry));

        const AutostartToggleResult on =
            toggleAutostart(entry, kAutostartCaptionOff, path, kEveryLauncher);
        EXPECT_EQ(on.caption, kAutostartCaptionOn);
        EXPECT_EQ(on.notice, kAutostartAddedNotice);
        EXPECT_EQ(entry.readEntry(), expected);
        DWORD type = REG_NONE;
        EXPECT_EQ(rawValueIn32BitView(type), expected);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_TRUE(readAutostartState(entry));
        if (systemHas64BitView()) {
            // A 64-bit process sees the 32-bit program's Run entries under Wow6432Node.
            EXPECT_TRUE(visibleIn64BitViewAt(kRedirectedRunKeyPath));
            EXPECT_FALSE(visibleIn64BitViewAt(kRunKeyPath));
        } else {
            EXPECT_TRUE(visibleIn64BitViewAt(kRunKeyPath));  // the one view there is
        }

        // Switching on again keeps the mark and the entry.
        EXPECT_EQ(toggleAutostart(entry, kAutostartCaptionOff, path, kEveryLauncher).caption,
                  kAutostartCaptionOn);
        EXPECT_EQ(entry.readEntry(), expected);

        const AutostartToggleResult off = toggleAutostart(entry, on.caption, path, kEveryLauncher);
        EXPECT_EQ(off.caption, kAutostartCaptionOff);
        EXPECT_EQ(entry.readEntry(), std::nullopt);
        EXPECT_TRUE(entry.deleteEntry());  // already gone: still fine
    }
}

TEST_F(RunKeyAutostartEntryTest, UpperCaseAutoCounts) {
    ASSERT_TRUE(entry.writeEntry(L"\"C:\\V\\vextral.exe\" AUTO"));
    EXPECT_TRUE(readAutostartState(entry));
}

}  // namespace
}  // namespace vextral
