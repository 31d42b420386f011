/*
 * Tries the process functions on real processes: copies of a small helper program are started
 * under chosen file names in a scratch folder, then listed, ended or left alone. Each Sleeper
 * keeps its copy's handle open, so the end and the exit code can still be read after the process
 * is gone. Sleepers are local to a test's body, so their processes have been ended by the time the
 * fixture deletes the scratch folder.
 */
#include "core/process_list.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "text/gbk.h"

namespace vextral {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Not;

fs::path ownDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

std::string gbk(const std::wstring& text) {
    return utf16ToGbk(std::u16string(text.begin(), text.end()));
}

// A copy of the sleeper started under a chosen path; ended and deleted when it goes away.
class Sleeper {
  public:
    // A failed copy throws, but a failed start only leaves process_ null, so tests must check
    // started() before they use the id or the handle.
    explicit Sleeper(const fs::path& path) : path_(path) {
        fs::create_directories(path.parent_path());
        fs::copy_file(ownDirectory() / L"shellbase_sleeper.exe", path,
                      fs::copy_options::overwrite_existing);
        // The path is quoted because it may hold blanks. The command needs its own writable
        // string, as CreateProcessW may change the buffer it is given.
        std::wstring command = L"\"" + path.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            // The open handle also keeps Windows from giving the id to another process while the
            // test still refers to it.
            process_ = info.hProcess;
            id_ = info.dwProcessId;
        }
    }
    ~Sleeper() {
        if (process_) {
            TerminateProcess(process_, 1);
            // Windows won't delete the file of a running program, so the process must be gone
            // before the removal below.
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    bool started() const { return process_ != nullptr; }
    ProcessId id() const { return id_; }
    // Whether it ended within `ms`, and with which exit code.
    bool endsWithin(DWORD ms) const { return WaitForSingleObject(process_, ms) == WAIT_OBJECT_0; }
    // Gives STILL_ACTIVE while the process runs, so the value means something only after
    // endsWithin() has returned true.
    DWORD exitCode() const {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    fs::path path_;
    HANDLE process_ = nullptr;
    ProcessId id_ = 0;
};

class ProcessListTest : public testing::Test {
  protected:
    static fs::path scratch() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folders.
        return fs::path(temp) / (L"shellbase_processes_" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch(), ignored);
    }

    const std::string ownName = ownExecutableName();
};

TEST_F(ProcessListTest, OwnNameIsTheFileNameOfThisProgram) {
    EXPECT_EQ(ownName, "process_list_tests.exe");
    EXPECT_EQ(ownExecutablePath(), gbk((ownDirectory() / L"process_list_tests.exe").wstring()));
}

TEST_F(ProcessListTest, ListsByNameWithOrWithoutLetterCase) {
    // Separate folders: the file system does not tell the two spellings apart.
    Sleeper sameName(scratch() / L"a" / L"process_list_tests.exe");
    Sleeper otherCase(scratch() / L"b" / L"PROCESS_List_Tests.EXE");
    Sleeper otherName(scratch() / L"c" / L"process_list_tests2.exe");
    ASSERT_TRUE(sameName.started() && otherCase.started() && otherName.started());

    const std::vector<ProcessId> ignoringCase = listProcessIdsByName(ownName, false);
    // The list includes the calling process itself, so code that ends the listed processes has to
    // leave its own id out.
    EXPECT_THAT(ignoringCase, Contains(GetCurrentProcessId()));
    EXPECT_THAT(ignoringCase, Contains(sameName.id()));
    EXPECT_THAT(ignoringCase, Contains(otherCase.id()));
    EXPECT_THAT(ignoringCase, Not(Contains(otherName.id())));

    const std::vector<ProcessId> exact = listProcessIdsByName(ownName, true);
    EXPECT_THAT(exact, Contains(sameName.id()));
    // The file on disk is spelled PROCESS_List_Tests.EXE, and the list keeps that spelling, so an
    // exact comparison misses it.
    EXPECT_THAT(exact, Not(Contains(otherCase.id())));
    EXPECT_THAT(exact, Not(Contains(otherName.id())));

    EXPECT_TRUE(listProcessIdsByName("no_such_program_shellbase.exe", false).empty());
}

TEST_F(ProcessListTest, TerminateOtherInstancesEndsCopiesByNameIgnoringCaseOnly) {
    Sleeper sameName(scratch() / L"a" / L"process_list_tests.exe");
    Sleeper otherCase(scratch() / L"b" / L"Process_List_TESTS.exe");
    Sleeper otherName(scratch() / L"c" / L"process_list_tests2.exe");
    ASSERT_TRUE(sameName.started() && otherCase.started() && otherName.started());

    terminateOtherInstances();

    EXPECT_TRUE(sameName.endsWithin(10000));
    // Code 0 comes from the function under test; the Sleeper's own clean-up would end the process
    // with 1.
    EXPECT_EQ(sameName.exitCode(), 0u);
    EXPECT_TRUE(otherCase.endsWithin(10000));
    EXPECT_EQ(otherCase.exitCode(), 0u);
    // A passing run waits the full 500 ms here, to give a wrongly ended process time to go.
    EXPECT_FALSE(otherName.endsWithin(500));
}

TEST_F(ProcessListTest, TerminateProcessReportsWhetherTheProcessWasToldToEnd) {
    Sleeper sleeper(scratch() / L"d" / L"shellbase_victim.exe");
    ASSERT_TRUE(sleeper.started());
    EXPECT_TRUE(terminateProcess(sleeper.id()));
    EXPECT_TRUE(sleeper.endsWithin(10000));
    EXPECT_EQ(sleeper.exitCode(), 0u);
    EXPECT_FALSE(terminateProcess(0xFFFFFFF0u));  // no such process
}

TEST_F(ProcessListTest, StartHiddenRunsACommandWithoutWaiting) {
    const fs::path marker = scratch() / L"marker.txt";
    fs::create_directories(scratch());
    const std::string command = "cmd /c echo x> \"" + gbk(marker.wstring()) + "\"";
    ASSERT_TRUE(startHidden(command));
    // The command runs on its own after startHidden returns, so the file is polled for up to 100
    // times 100 ms, or 10 seconds.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
        Sleep(100);
    }
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(startHidden("no_such_program_shellbase.exe"));
}

}  // namespace
}  // namespace vextral
