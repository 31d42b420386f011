// temporaryDirectory() under Wine: the directory the system names, character for character,
// whatever the user's name; no guess when the system gives none.
#include "app/temp_directory_win.h"

#include "core/app_state.h"
#include "core/unique_handle_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vextral {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable of this process and puts its old value back when it goes away.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
        if (size > 0) {
            std::wstring old(size, L'\0');
            const DWORD length = GetEnvironmentVariableW(name, old.data(), size);
            old.resize(length);
            old_ = old;
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironmentVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// TMP comes first, then TEMP: both name the directory under test.
struct ScopedTempVariables {
    explicit ScopedTempVariables(const std::wstring& directory)
        : tmp(L"TMP", directory), temp(L"TEMP", directory) {}
    ScopedEnvironmentVariable tmp;
    ScopedEnvironmentVariable temp;
};

bool createNewFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file) != nullptr;
}

class TemporaryDirectoryTest : public testing::Test {
  protected:
    void TearDown() override {
        std::error_code ignored;
        for (const wchar_t* user :
             {L"C:\\users\\Björn", L"C:\\users\\김민준", L"C:\\users\\Åsa Ölund"}) {
            fs::remove_all(user, ignored);
        }
    }
};

TEST_F(TemporaryDirectoryTest, IsTheUsersDirectoryExactlyWhateverTheName) {
    const std::vector<std::wstring> directories = {
        L"C:\\users\\Björn\\Temp",
        L"C:\\users\\김민준\\AppData\\Local\\Temp",
        L"C:\\users\\Åsa Ölund\\AppData\\Local\\Temp",
    };
    for (const std::wstring& directory : directories) {
        ASSERT_TRUE(fs::create_directories(directory)) << directory;
        for (const std::wstring& given : {directory, directory + L"\\"}) {
            const ScopedTempVariables variables(given);
            const std::optional<std::wstring> found = temporaryDirectory();
            ASSERT_TRUE(found.has_value()) << given;
            EXPECT_EQ(*found, directory + L"\\");
        }
        // The companion programs written there land in that very directory.
        const ScopedTempVariables variables(directory);
        AppState app;
        app.setTempDir(*temporaryDirectory());
        for (const std::wstring& companion : {app.edgePath, app.signalPath, app.tapInstallerPath}) {
            ASSERT_TRUE(createNewFile(companion)) << companion;
        }
        for (const wchar_t* name : {L"edge_vextral.exe", L"signal_vextral.exe", L"tap_vextral.exe"}) {
            EXPECT_TRUE(fs::exists(fs::path(directory) / name)) << directory;
        }
    }
}

// A directory longer than MAX_PATH: where the system cannot give it (Wine refuses it), the answer
// is none, never a part of the path and never "\"; where it can, it is the whole path.
TEST_F(TemporaryDirectoryTest, APathTheSystemCannotGiveIsNoneRatherThanAGuess) {
    const std::wstring directory = L"C:\\users\\Björn\\" + std::wstring(300, L'x');
    const ScopedTempVariables variables(directory);
    const std::optional<std::wstring> found = temporaryDirectory();
    if (found) {
        EXPECT_EQ(*found, directory + L"\\");
    } else {
        EXPECT_EQ(GetTempPathW(0, nullptr), 0u);
    }
}

}  // namespace
}  // namespace vextral
