// deleteMachineValue under Wine: only a value or key that does not exist counts as deleted; a
// write the key refuses says why.
#include "settings/machine_registry.h"
#include "settings/system_error_text_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vextral {
namespace {

// Keys of this test alone, in the 32-bit view (under Wow6432Node in a WoW64 prefix, at the plain
// path in a 32-bit one); deleted before and after each test.
constexpr const char* kParentKey = "software\\Pelladon\\VextralDeleteTest";
constexpr const wchar_t* kParentKeyWide = L"software\\Pelladon\\VextralDeleteTest";
constexpr const char* kLockedKey = "software\\Pelladon\\VextralDeleteTest\\locked";
constexpr const wchar_t* kLockedKeyWide = L"software\\Pelladon\\VextralDeleteTest\\locked";

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct SidFreer {
    void operator()(void* sid) const { FreeSid(sid); }
};

UniqueKey openKey(const wchar_t* path, REGSAM access, LONG& status) {
    HKEY key = nullptr;
    status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access | KEY_WOW64_32KEY, &key);
    return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

// Gives everyone exactly `access` to the key, through a DACL with one allowing entry.
LONG setEveryonesAccess(HKEY key, DWORD access) {
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &sid)) {
        return static_cast<LONG>(GetLastError());
    }
    const std::unique_ptr<void, SidFreer> everyone(sid);
    const DWORD aclSize =
        sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(everyone.get());
    std::vector<unsigned char> aclBytes(aclSize);
    auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
    SECURITY_DESCRIPTOR descriptor{};
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, access, everyone.get()) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        return static_cast<LONG>(GetLastError());
    }
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
}

// Opens the locked key up again (its DACL still lets everyone change it) and deletes the test's
// keys.
void deleteTestKeys() {
    LONG status = ERROR_SUCCESS;
    if (const UniqueKey locked = openKey(kLockedKeyWide, WRITE_DAC, status)) {
        setEveryonesAccess(locked.get(), KEY_ALL_ACCESS);
    }
    if (const UniqueKey parent = openKey(kParentKeyWide, KEY_ALL_ACCESS, status)) {
        RegDeleteTreeW(parent.get(), nullptr);
    }
    if (const UniqueKey software = openKey(L"software\\Pelladon", KEY_ALL_ACCESS, status)) {
        RegDeleteKeyExW(software.get(), L"VextralDeleteTest", KEY_WOW64_32KEY, 0);
    }
}

class DeleteMachineValueTest : public testing::Test {
  protected:
    void SetUp() override { deleteTestKeys(); }
    void TearDown() override { deleteTestKeys(); }
};

TEST_F(DeleteMachineValueTest, AMissingKeyOrValueCountsAsDeleted) {
    EXPECT_TRUE(deleteMachineValue(kParentKey, "Vextral"));  // no key
    EXPECT_TRUE(deleteMachineValue(std::string(kParentKey) + "\\no\\such\\key", "Vextral"));

    ASSERT_TRUE(writeMachineText(kParentKey, "Other", "x"));
    EXPECT_TRUE(deleteMachineValue(kParentKey, "Vextral"));  // key without the value
    EXPECT_EQ(readMachineText(kParentKey, "Other"), "x");

    ASSERT_TRUE(writeMachineText(kParentKey, "Vextral", "\"C:\\V\\vextral.exe\" auto"));
    EXPECT_TRUE(deleteMachineValue(kParentKey, "Vextral"));
    EXPECT_EQ(readMachineText(kParentKey, "Vextral"), std::nullopt);
    EXPECT_TRUE(deleteMachineValue(kParentKey, "Vextral"));  // deleted twice: still fine
}

// A key whose DACL lets everyone read it but not set its values (as a key locked down by an
// administrator or a security program would), holding one value written before.
class LockedKeyTest : public DeleteMachineValueTest {
  protected:
    static constexpr const char* kEntry = "\"C:\\V\\vextral.exe\" auto";

    void SetUp() override {
        DeleteMachineValueTest::SetUp();
        ASSERT_TRUE(writeMachineText(kLockedKey, "Vextral", kEntry));
        LONG status = ERROR_SUCCESS;
        {
            const UniqueKey locked = openKey(kLockedKeyWide, WRITE_DAC, status);
            ASSERT_TRUE(locked) << status;
            ASSERT_EQ(setEveryonesAccess(locked.get(), KEY_READ | WRITE_DAC | DELETE),
                      ERROR_SUCCESS);
        }
        if (openKey(kLockedKeyWide, KEY_SET_VALUE, status)) {
            GTEST_SKIP() << "this system grants KEY_SET_VALUE on a key whose DACL allows only "
                            "reading; it cannot show a key that refuses changes";
        }
        ASSERT_EQ(status, ERROR_ACCESS_DENIED);
    }
};

// The value survives, and deleting it reports failure instead of success.
TEST_F(LockedKeyTest, ItsValueIsNotDeleted) {
    EXPECT_FALSE(deleteMachineValue(kLockedKey, "Vextral"));
    EXPECT_EQ(readMachineText(kLockedKey, "Vextral"), kEntry);
}

// Writing into it fails with the system's reason, and the old value stays.
TEST_F(LockedKeyTest, AWriteIntoItGivesTheSystemsReason) {
    const WriteResult refused = writeMachineText(kLockedKey, "Vextral", "other");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, systemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readMachineText(kLockedKey, "Vextral"), kEntry);
}

// The system's wording: its own text without the line break it ends with, or the number where
// the system has no text.
TEST(SystemErrorTextTest, IsTheSystemsWordingWithoutItsLineBreak) {
    const std::string denied = systemErrorText(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(std::string("\r\n \t").find(denied.back()), std::string::npos) << denied;
    EXPECT_EQ(denied.rfind("错误代码", 0), std::string::npos) << "the system has a text for it";
    EXPECT_NE(denied, systemErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(systemErrorText(0x2000FFFF), "错误代码 536936447");
}

}  // namespace
}  // namespace vextral
