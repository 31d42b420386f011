/*
 * Tests finding, ending and starting processes against the real system rather than a simulated
 * one. Copies of a small sleeping program are started under chosen names in a scratch folder, and
 * the tests then look at which ids are listed and which copies end, and with what exit code. For
 * ending older copies, a port presents one of the sleepers as the calling program, so the test
 * process itself is not at stake. Sleepers are local to a test body and so are gone before the
 * fixture deletes the scratch folder. The helper programs must lie next to the test program.
 */
#include "core/process_list.h"
#include "core/process_port.h"
#include "core/system_paths_win.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace vextral {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Not;

// Taken from the module's path and not from the current directory, so the helper programs are
// found wherever the tests are started from.
fs::path ownDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// A copy of the sleeper started under a chosen path; ended and deleted when it goes away.
class Sleeper {
  public:
    // A failed copy throws, while a failed start leaves process_ null; tests therefore check
    // started() before they use the id or wait.
    explicit Sleeper(const fs::path& path) : path_(path) {
        fs::create_directories(path.parent_path());
        fs::copy_file(ownDirectory() / L"sleeper.exe", path, fs::copy_options::overwrite_existing);
        // CreateProcessW may write into the command line buffer, so it has to be a modifiable
        // string and not a literal.
        std::wstring command = L"\"" + path.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            // Keeping this handle open lets the exit code be read after the process has ended, and
            // keeps Windows from giving its id to another process while the Sleeper exists.
            process_ = info.hProcess;
            id_ = info.dwProcessId;
        }
    }
    ~Sleeper() {
        if (process_) {
            // The exit code 1 differs from the 0 that the tests expect from terminateProcess().
            // The wait matters for the removal below: Windows does not delete the file of a
            // program that is still running.
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    // The object owns the process handle and the copied file; a second owner would close the
    // handle and end the process twice.
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    bool started() const { return process_ != nullptr; }
    ProcessId id() const { return id_; }
    // Whether it ended within `ms`, and with which exit code.
    bool endsWithin(DWORD ms) const { return WaitForSingleObject(process_, ms) == WAIT_OBJECT_0; }
    DWORD exitCode() const {
        // A process that is still running also reports STILL_ACTIVE, so the tests call
        // endsWithin() first and read the code afterwards.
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
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        return fs::path(temp) / (L"shellbase_processes_" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        // The error code overload does not throw, so a scratch folder that was not made or cannot
        // be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(scratch(), ignored);
    }

    const std::string ownName = ownExecutableName();
};

TEST_F(ProcessListTest, OwnNameIsTheFileNameOfThisProgram) {
    EXPECT_EQ(ownName, "process_list_tests.exe");
    EXPECT_EQ(ownExecutablePath(), (ownDirectory() / L"process_list_tests.exe").wstring());
}

// Runs a program with one argument, hidden, and waits for it; its exit code, or -1 when it did
// not start or end within a minute.
long long runAndWait(const fs::path& program, const std::wstring& argument) {
    // Both parts are put in quotes so blanks do not split them. Nothing inside is escaped, so the
    // argument must contain no quotes and not end in a backslash.
    std::wstring command = L"\"" + program.wstring() + L"\" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
        return -1;
    }
    const UniqueHandle thread(info.hThread);
    const UniqueHandle process(info.hProcess);
    DWORD code = 0;
    if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.get(), &code)) {
        return -1;
    }
    // The wider return type keeps every exit code apart from the failure value: 0xFFFFFFFF comes
    // back as 4294967295, not as -1.
    return code;
}

std::wstring readUtf16File(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The division drops an odd last byte, and a file that cannot be opened gives an empty string;
    // either way the comparison with the expected path fails.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

// A user name outside GBK (Björn, Hangul) and blanks: the path comes back character for
// character, where a GBK round trip would give "Bj?rn".
TEST_F(ProcessListTest, OwnPathIsExactInADirectoryWhoseNameGbkCannotHold) {
    const fs::path directories[] = {
        scratch() / L"Users" / L"Björn" / L"Desktop",
        scratch() / L"김민준 도구",
        scratch() / L"Åsa Ñuñez" / L"Ølund",
    };
    for (const fs::path& directory : directories) {
        fs::create_directories(directory);
        const fs::path probe = directory / L"own path probe.exe";
        fs::copy_file(ownDirectory() / L"own_path_probe.exe", probe,
                      fs::copy_options::overwrite_existing);
        const fs::path report = scratch() / L"report.bin";
        // The probe tells its failures apart: 2 for a wrong number of arguments, 3 when the report
        // cannot be created, 4 when it was not written in full. It overwrites the report each
        // time, so 0 means the content belongs to this round.
        ASSERT_EQ(runAndWait(probe, report.wstring()), 0) << directory.wstring();
        EXPECT_EQ(readUtf16File(report), probe.wstring());
    }
}

TEST_F(ProcessListTest, ListsByNameWithOrWithoutLetterCase) {
    // Separate folders: the file system does not tell the two spellings apart.
    Sleeper sameName(scratch() / L"a" / L"process_list_tests.exe");
    Sleeper otherCase(scratch() / L"b" / L"PROCESS_List_Tests.EXE");
    Sleeper otherName(scratch() / L"c" / L"process_list_tests2.exe");
    ASSERT_TRUE(sameName.started() && otherCase.started() && otherName.started());

    // Checked with Contains and not for equality, since other processes of that name may be
    // running. The name must match as a whole: process_list_tests2.exe differs by one character
    // and must not be listed.
    const std::vector<ProcessId> ignoringCase = listProcessIdsByName(ownName, false);
    EXPECT_THAT(ignoringCase, Contains(GetCurrentProcessId()));
    EXPECT_THAT(ignoringCase, Contains(sameName.id()));
    EXPECT_THAT(ignoringCase, Contains(otherCase.id()));
    EXPECT_THAT(ignoringCase, Not(Contains(otherName.id())));

    const std::vector<ProcessId> exact = listProcessIdsByName(ownName, true);
    EXPECT_THAT(exact, Contains(sameName.id()));
    EXPECT_THAT(exact, Not(Contains(otherCase.id())));
    EXPECT_THAT(exact, Not(Contains(otherName.id())));

    // A name without a match gives an empty list.
    EXPECT_TRUE(listProcessIdsByName("no_such_program_shellbase.exe", false).empty());
}

// The system's processes, seen from one of them that stands for the newest copy of a program.
class AsACopy final : public ProcessPort {
  public:
    // Just the name and the id are replaced. Listing, start times and ending go to the real
    // system, so terminateOtherInstances() with this port ends real processes of the given name;
    // that name must belong to the tests alone.
    AsACopy(std::string name, ProcessId self) : name_(std::move(name)), self_(self) {}
    std::string ownExecutableName() const override { return name_; }
    ProcessId currentProcessId() const override { return self_; }
    std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                bool caseSensitive) const override {
        return systemProcessPort().listProcessIdsByName(imageName, caseSensitive);
    }
    std::optional<std::uint64_t> startTime(ProcessId id) const override {
        return systemProcessPort().startTime(id);
    }
    bool terminateProcess(ProcessId id) override {
        return systemProcessPort().terminateProcess(id);
    }

  private:
    std::string name_;
    ProcessId self_;
};

TEST_F(ProcessListTest, TerminateOtherInstancesEndsOlderCopiesByNameIgnoringCaseOnly) {
    // A copy named like this program that started after it is the newer one: it is left alone.
    Sleeper newer(scratch() / L"e" / L"process_list_tests.exe");
    // This first part uses the real test process as the caller. The half second is how long the
    // newer copy must stay alive to count as spared.
    ASSERT_TRUE(newer.started());
    terminateOtherInstances();
    EXPECT_FALSE(newer.endsWithin(500));

    Sleeper sameName(scratch() / L"a" / L"shellbase_copy.exe");
    Sleeper otherCase(scratch() / L"b" / L"Shellbase_COPY.exe");
    Sleeper otherName(scratch() / L"c" / L"shellbase_copy2.exe");
    Sleep(50);  // the copy below starts in a later tick
    // Has to be started last: the others must be older than it to be ended.
    Sleeper self(scratch() / L"f" / L"shellbase_copy.exe");
    ASSERT_TRUE(sameName.started() && otherCase.started() && otherName.started() && self.started());
    // Checked before the comparison because an empty optional is less than any value, and nothing
    // is less than an empty one.
    ASSERT_TRUE(processStartTime(self.id()).has_value());
    EXPECT_LT(processStartTime(sameName.id()), processStartTime(self.id()));

    AsACopy copy("shellbase_copy.exe", self.id());
    terminateOtherInstances(copy);

    EXPECT_TRUE(sameName.endsWithin(10000));
    // Code 0 shows the copy was ended by terminateOtherInstances(), since the Sleeper's own
    // clean-up uses 1 and has not run yet.
    EXPECT_EQ(sameName.exitCode(), 0u);
    EXPECT_TRUE(otherCase.endsWithin(10000));
    EXPECT_EQ(otherCase.exitCode(), 0u);
    // The name differs by one character, so this copy is spared although it is older. The caller's
    // own copy has the matching name and must survive too.
    EXPECT_FALSE(otherName.endsWithin(500));
    EXPECT_FALSE(self.endsWithin(100));
}

TEST_F(ProcessListTest, TerminateProcessReportsWhetherTheProcessWasToldToEnd) {
    Sleeper sleeper(scratch() / L"d" / L"shellbase_victim.exe");
    ASSERT_TRUE(sleeper.started());
    EXPECT_TRUE(terminateProcess(sleeper.id()));
    EXPECT_TRUE(sleeper.endsWithin(10000));
    EXPECT_EQ(sleeper.exitCode(), 0u);
    EXPECT_FALSE(terminateProcess(0xFFFFFFF0u));  // no such process
}

TEST_F(ProcessListTest, StartHiddenRunsASystemProgramWithoutWaiting) {
    // The command line carries a path that GBK cannot hold, in cmd's /s quoting.
    const fs::path folder = scratch() / L"Björn 김";
    const fs::path marker = folder / L"marker ø.txt";
    fs::create_directories(folder);
    // With /s, cmd removes the first and the last quote after /c and keeps the rest, so "echo x>
    // "path"" is run as echo x> "path" and the blanks in the path stay quoted.
    const std::wstring command = L"/d /s /c \"echo x> \"" + marker.wstring() + L"\"\"";
    ASSERT_TRUE(startHidden(systemProgramRun(systemDirectory(), L"cmd.exe", command)));
    // startHidden() returns before cmd has done its work, so the file is awaited in up to 100
    // steps of 100 ms, about 10 seconds.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
        Sleep(100);
    }
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(
        startHidden(systemProgramRun(systemDirectory(), L"no_such_program_shellbase.exe", L"")));
}

}  // namespace
}  // namespace vextral
