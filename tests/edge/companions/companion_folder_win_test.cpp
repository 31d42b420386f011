// The companions' folder under Wine: made with the access list only administrators can write
// through, refused and made anew when it is no real folder, and the folder the companions run in
// and take as their TEMP. Each test works below a base folder of its own, standing for
// ProgramData.
//
// Wine 8 keeps no access lists on files: it answers every folder's list and owner from the Unix
// permissions, whatever was set. The decision on owners and lists is therefore tested natively
// (companion_folder_policy_test.cpp); here the system's own SDDL parser checks the list the
// folder is made with, and the list is read back wherever the system keeps it.
#include "edge/companions/companion_folder_win.h"

#include "edge/companions/companion_folder_policy.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/unique_handle_win.h"
#include "edge/companions/companions.h"
#include "edge/process/console_process.h"
#include "support/child_process_win.h"
#include "support/console_output_win.h"

namespace vextral {
namespace {

namespace fs = std::filesystem;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

std::wstring sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return L"?";
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owner(text);
    return text;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string narrow(const std::wstring& text) {
    return utf8(fs::path(text));
}

// The entries of an access list, as the policy compares them.
std::vector<AccessEntry> entriesOf(PACL dacl) {
    std::vector<AccessEntry> entries;
    for (WORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        GetAce(dacl, index, &entry);
        const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        entries.push_back({ace->Header.AceType, ace->Header.AceFlags, ace->Mask,
                           narrow(sidText(const_cast<DWORD*>(&ace->SidStart)))});
    }
    return entries;
}

// What the system says of a folder's owner and access list.
struct FolderSecurity {
    std::string owner;
    bool protectedList = false;
    std::vector<AccessEntry> entries;
};

FolderSecurity readSecurity(const fs::path& folder) {
    FolderSecurity security;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return security;
    }
    const std::unique_ptr<void, LocalFreeDeleter> release(descriptor);
    security.owner = narrow(sidText(owner));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    security.protectedList = (control & SE_DACL_PROTECTED) != 0;
    security.entries = entriesOf(dacl);
    return security;
}

// The names of the files and folders directly in `folder`.
std::vector<fs::path> namesIn(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    return names;
}

// Where the system keeps access lists (Windows), the folder carries exactly the launcher's:
// owner Administrators, protected, Administrators and SYSTEM full control, Users read and
// execute. Wine answers from the Unix permissions instead (see above).
void expectOnlyAdministratorsCanWrite(const fs::path& folder) {
    SCOPED_TRACE(utf8(folder));
    const FolderSecurity security = readSecurity(folder);
    const bool wineAnswer = security.owner.rfind("S-1-5-21-0-0-0-", 0) == 0;
    if (wineAnswer) {
        return;
    }
    EXPECT_EQ(security.owner, "S-1-5-32-544");
    EXPECT_TRUE(security.protectedList);
    EXPECT_EQ(security.entries, companionFolderEntries());
}

void plant(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes `link` a junction (a mount-point reparse point) to `target`, as any user can.
bool makeJunction(const fs::path& link, const fs::path& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return false;
    }
    const UniqueHandle handle(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::wstring substitute = L"\\??\\" + target.wstring();
    const std::wstring print = target.wstring();
    const USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const USHORT printBytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
    // REPARSE_DATA_BUFFER for a mount point: tag, lengths, then both names, each zero-ended.
    std::vector<unsigned char> buffer(8 + 8 + substituteBytes + 2 + printBytes + 2);
    auto put16 = [&](std::size_t at, USHORT value) { std::memcpy(&buffer[at], &value, 2); };
    const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    put16(4, static_cast<USHORT>(buffer.size() - 8));
    put16(8, 0);
    put16(10, substituteBytes);
    put16(12, static_cast<USHORT>(substituteBytes + 2));
    put16(14, printBytes);
    std::memcpy(&buffer[16], substitute.data(), substituteBytes);
    std::memcpy(&buffer[16 + substituteBytes + 2], print.data(), printBytes);
    DWORD returned = 0;
    return DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                           static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
}

class CompanionFolderTest : public ::testing::Test {
  public:
    ScratchFolder base{L"program_data"};
    fs::path vextral = base / L"Vextral";
    fs::path bin = vextral / L"bin";
};

TEST_F(CompanionFolderTest, IsMadeWithAnAccessListOnlyAdministratorsCanWriteThrough) {
    const std::optional<std::wstring> folder = prepareCompanionFolder(base.path().wstring());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, bin.wstring() + L"\\");
    expectOnlyAdministratorsCanWrite(vextral);
    expectOnlyAdministratorsCanWrite(bin);
    // A second start finds it as it left it and keeps what it holds.
    plant(bin / L"edge_vextral.exe", "kept");
    EXPECT_EQ(prepareCompanionFolder(base.path().wstring()), folder);
    EXPECT_EQ(readShared(bin / L"edge_vextral.exe"), "kept");
}

// The list the folder is made with, as the system's own SDDL parser reads it.
TEST(CompanionFolderSecurity, TheSddlIsTheLauncherList) {
    const std::string sddl = companionFolderSddl();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        std::wstring(sddl.begin(), sddl.end()).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    const std::unique_ptr<void, LocalFreeDeleter> release(descriptor);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    EXPECT_EQ(entriesOf(dacl), companionFolderEntries());
    EXPECT_EQ(narrow(sidText(owner)), "S-1-5-32-544");
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0);
}

// A file planted where a folder belongs is moved aside, never deleted, and the folder made.
TEST_F(CompanionFolderTest, AFileWhereTheFolderBelongsIsMovedAside) {
    for (const fs::path& place : {vextral, bin}) {
        SCOPED_TRACE(utf8(place));
        std::error_code ignored;
        fs::remove_all(vextral, ignored);
        if (place == bin) {
            fs::create_directories(vextral);
        }
        plant(place, "planted");

        const std::optional<std::wstring> folder = prepareCompanionFolder(base.path().wstring());
        ASSERT_TRUE(folder.has_value());
        EXPECT_TRUE(fs::is_directory(bin));
        bool keptAside = false;
        for (const auto& entry : fs::recursive_directory_iterator(base.path())) {
            keptAside =
                keptAside || (entry.is_regular_file() &&
                              entry.path().wstring().find(L".untrusted-") != std::wstring::npos &&
                              readShared(entry.path()) == "planted");
        }
        EXPECT_TRUE(keptAside);
    }
}

// A junction planted where the folder belongs is moved aside as a link: what it points to is
// neither used, nor changed, nor deleted.
TEST_F(CompanionFolderTest, AJunctionIsNeverFollowed) {
    ScratchFolder victim{L"victim"};
    plant(victim / L"precious.txt", "precious");
    for (const fs::path& link : {vextral, bin}) {
        SCOPED_TRACE(utf8(link));
        std::error_code ignored;
        fs::remove_all(vextral, ignored);
        if (link == bin) {
            ASSERT_TRUE(prepareCompanionFolder(base.path().wstring()));
            // Only an administrator could do this now; the folder is refused all the same.
            ASSERT_TRUE(RemoveDirectoryW(bin.c_str()));
        }
        if (!makeJunction(link, victim.path())) {
            GTEST_SKIP() << "this Wine makes no junctions (error " << GetLastError() << ")";
        }
        ASSERT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

        const std::optional<std::wstring> folder = prepareCompanionFolder(base.path().wstring());
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(GetFileAttributesW(bin.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        EXPECT_EQ(GetFileAttributesW(vextral.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        expectOnlyAdministratorsCanWrite(bin);
        EXPECT_EQ(readShared(victim / L"precious.txt"), "precious");
        EXPECT_EQ(namesIn(victim.path()), std::vector<fs::path>{L"precious.txt"});
    }
}

// The user's TEMP points at a junction to a folder they want overwritten: preparing the folder,
// writing every companion and removing the TAP installer touch nothing there.
TEST_F(CompanionFolderTest, TheUsersTempDirectoryIsNeverUsed) {
    ScratchFolder victim{L"victim_temp"};
    plant(victim / L"signal_vextral.exe", "precious");
    const fs::path junction = base / L"user_temp";
    const bool junctionMade = makeJunction(junction, victim.path());
    const fs::path userTemp = junctionMade ? junction : victim.path();
    const ScopedEnvironment temp(L"TEMP", userTemp.wstring());
    const ScopedEnvironment tmp(L"TMP", userTemp.wstring());

    const std::optional<std::wstring> folder = prepareCompanionFolder(base.path().wstring());
    ASSERT_TRUE(folder.has_value());
    AppState app;
    app.setTempDir(*folder);
    const std::shared_ptr<Companions> companions = makeCompanions(app);
    for (const Companion companion :
         {Companion::SignalTool, Companion::Edge, Companion::TapInstaller}) {
        EXPECT_TRUE(companions->write(companion));
    }
    EXPECT_TRUE(companions->remove(Companion::TapInstaller));

    EXPECT_EQ(readShared(victim / L"signal_vextral.exe"), "precious");
    EXPECT_EQ(namesIn(victim.path()), std::vector<fs::path>{L"signal_vextral.exe"});
    EXPECT_TRUE(fs::exists(bin / L"signal_vextral.exe"));
    EXPECT_TRUE(fs::exists(bin / L"edge_vextral.exe"));
}

// The value of "<name>: " on the record's last line that has it, up to the next " " + word + ":"
// or the end of the line.
std::string recorded(const std::string& record, const std::string& name) {
    const std::size_t at = record.rfind(name + ": ");
    if (at == std::string::npos) {
        return "(not recorded)";
    }
    const std::size_t from = at + name.size() + 2;
    std::size_t end = record.find_first_of("\r\n", from);
    const std::size_t next = record.find(" tmp: ", from);
    if (next < end) {
        end = next;
    }
    return record.substr(from, end - from);
}

// The edge (its help run and a connection run) and the TAP installer run in the folder, with it
// as their working directory and their TEMP and TMP, whatever the user's TEMP says. (The signal
// tool runs through the same call as the TAP installer.)
TEST_F(CompanionFolderTest, CompanionsRunInTheFolderWithItAsTheirTemp) {
    ScratchFolder userTemp{L"user_temp"};
    const ScopedEnvironment temp(L"TEMP", userTemp.path().wstring());
    const ScopedEnvironment tmp(L"TMP", userTemp.path().wstring());
    const fs::path edgeRecord = base / L"edge_record.txt";
    const fs::path tapRecord = base / L"tap_record.txt";
    const ScopedEnvironment recordEdge(L"VEXTRAL_FAKE_EDGE_RECORD", edgeRecord.wstring());
    const ScopedEnvironment recordTap(L"VEXTRAL_FAKE_TAP_RECORD", tapRecord.wstring());

    const std::optional<std::wstring> folder = prepareCompanionFolder(base.path().wstring());
    ASSERT_TRUE(folder.has_value());
    AppState app;
    app.setTempDir(*folder);
    const std::shared_ptr<Companions> companions = makeCompanions(app);
    const std::shared_ptr<ConsoleProcess> console = makeConsoleProcess();
    ASSERT_TRUE(companions->write(Companion::Edge));
    ASSERT_TRUE(companions->write(Companion::TapInstaller));

    const std::string expected = utf8(bin);
    ASSERT_EQ(companions->runVerified(Companion::Edge,
                                      [&](const std::wstring& path) {
                                          return console->start(
                                              companionCommandLine(path, L"--help"), app.tempDir,
                                              SW_HIDE);
                                      }),
              CompanionRun::Started);
    testing::readUntilEnd(*console);
    const std::string edge = readShared(edgeRecord);
    EXPECT_EQ(recorded(edge, "working directory"), expected) << edge;
    EXPECT_EQ(recorded(edge, "temp"), expected) << edge;
    EXPECT_EQ(recorded(edge, "tmp"), expected) << edge;

    EXPECT_EQ(companions->runHiddenAndWait(Companion::TapInstaller, L"/S"), CompanionRun::Started);
    const std::string tap = readShared(tapRecord);
    EXPECT_EQ(recorded(tap, "working directory"), expected) << tap;
    EXPECT_EQ(recorded(tap, "temp"), expected) << tap;
    EXPECT_EQ(recorded(tap, "tmp"), expected) << tap;
}

}  // namespace
}  // namespace vextral
