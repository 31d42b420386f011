#include "settings/registry_settings_store.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/machine_registry.h"
#include "settings/settings_key_access.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// A key of this test alone, below the software branch, so that the settings of a launcher run in
// the same prefix are never touched; deleted before and after each test.
constexpr const char* kTestKeyText = "software\\Pelladon\\VextralTest\\setting\\";
constexpr const wchar_t* kTestKey = L"software\\Pelladon\\VextralTest\\setting";
constexpr const wchar_t* kTestRoot = L"software\\Pelladon\\VextralTest";

void deleteTestKeys() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"software\\Wow6432Node\\Pelladon\\VextralTest");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTestRoot);
}

// Writes a raw value in the 32-bit view, as another program could have left it.
void writeRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::wstring readWith(REGSAM view, const wchar_t* keyPath, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return L"<missing>";
    }
    wchar_t buffer[256] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    const LONG status =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<missing>";
}

// Whether the registry has a 64-bit view beside the 32-bit one: a 64-bit process, or a 32-bit one
// under WoW64 (a WoW64 prefix). A 32-bit system (a 32-bit Wine prefix) has one view only.
bool systemHas64BitView() {
    BOOL wow64 = FALSE;
    return sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
}

class RegistrySettingsStoreTest : public testing::Test {
  protected:
    void SetUp() override { deleteTestKeys(); }
    void TearDown() override { deleteTestKeys(); }
    RegistrySettingsStore store{kTestKeyText};
};

TEST_F(RegistrySettingsStoreTest, MissingKeyReadsDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(store.readSetting("Name", "dflt"), "dflt");
    EXPECT_TRUE(store.deleteSetting("Name"));  // no key: nothing to delete, not an error
    EXPECT_TRUE(store.writeSetting("Name", "组名"));
    EXPECT_EQ(store.readSetting("Name", "dflt"), "组名");
}

TEST_F(RegistrySettingsStoreTest, WritesTextIntoTheRedirected32BitBranch) {
    ASSERT_TRUE(store.writeSetting("Name", "pelladon_组"));
    EXPECT_EQ(readWith(KEY_WOW64_32KEY, kTestKey, L"Name"), L"pelladon_\u7ec4");
    if (systemHas64BitView()) {
        // The 64-bit view shows the value under Wow6432Node, and not at the plain path.
        EXPECT_EQ(readWith(KEY_WOW64_64KEY,
                           L"software\\Wow6432Node\\Pelladon\\VextralTest\\setting", L"Name"),
                  L"pelladon_\u7ec4");
        EXPECT_EQ(readWith(KEY_WOW64_64KEY, kTestKey, L"Name"), L"<missing>");
    } else {
        // A 32-bit system has the one view, which the 64-bit flag leaves as it is.
        EXPECT_EQ(readWith(KEY_WOW64_64KEY, kTestKey, L"Name"), L"pelladon_\u7ec4");
    }
}

TEST_F(RegistrySettingsStoreTest, OnlyTextTypesAreText) {
    const DWORD number = 0x0A010203;
    writeRaw(L"IP", REG_DWORD, &number, sizeof(number));
    const wchar_t expand[] = L"%SystemRoot%\\vextral";
    writeRaw(L"Param", REG_EXPAND_SZ, expand, sizeof(expand));
    const wchar_t unterminated[] = {L'n', L'o'};
    writeRaw(L"P2P", REG_SZ, unterminated, sizeof(unterminated));

    EXPECT_EQ(store.readSetting("IP", ""), "");
    EXPECT_EQ(store.readSetting("IP", "192.168.155.1"), "192.168.155.1");
    wchar_t systemRoot[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH), 0u);
    const std::wstring expected = std::wstring(systemRoot) + L"\\vextral";
    EXPECT_EQ(store.readSetting("Param", "-r"),
              utf16ToGbk(std::u16string(expected.begin(), expected.end())));
    EXPECT_EQ(store.readSetting("P2P", "yes"), "no");
}

// Several settings read with the key opened once read each as a read of its own does: text,
// expanded text, a non-text type, an empty and a missing value, each with its own default; and
// all defaults while the key is missing.
TEST_F(RegistrySettingsStoreTest, ReadAllReadsEachSettingAsReadSettingDoes) {
    const Setting settings[] = {{"Name", "dflt"}, {"Param", "-r"}, {"IP", "10.0.0.1"},
                                {"P2P", "yes"},   {"Empty", "e"},  {"Missing", "m"}};
    const std::vector<std::string> defaults = {"dflt", "-r", "10.0.0.1", "yes", "e", "m"};
    EXPECT_EQ(store.readAll(settings), defaults);

    ASSERT_TRUE(store.writeSetting("Name", "组名"));
    const wchar_t expand[] = L"%SystemRoot%\\vextral";
    writeRaw(L"Param", REG_EXPAND_SZ, expand, sizeof(expand));
    const DWORD number = 7;
    writeRaw(L"IP", REG_DWORD, &number, sizeof(number));
    ASSERT_TRUE(store.writeSetting("P2P", "no"));
    ASSERT_TRUE(store.writeSetting("Empty", ""));
    std::vector<std::string> eachAlone;
    for (const Setting& setting : settings) {
        eachAlone.push_back(store.read(setting));
    }
    EXPECT_EQ(store.readAll(settings), eachAlone);
    EXPECT_EQ(eachAlone[0], "组名");
    EXPECT_EQ(eachAlone[3], "no");
}

TEST_F(RegistrySettingsStoreTest, EmptyTextReadsAsDefaultAndDeleteRemovesTheValue) {
    ASSERT_TRUE(store.writeSetting("Param", ""));
    EXPECT_EQ(store.readSetting("Param", "-r"), "-r");
    ASSERT_TRUE(store.writeSetting("Param", "-r -v"));
    EXPECT_EQ(store.readSetting("Param", "-r"), "-r -v");
    EXPECT_TRUE(store.deleteSetting("Param"));
    EXPECT_EQ(readMachineText("software\\Pelladon\\VextralTest\\setting", "Param"), std::nullopt);
    EXPECT_TRUE(store.deleteSetting("Param"));
}

// The access list of a key in the 32-bit view, as a security descriptor's text.
std::wstring accessListOf(const wchar_t* keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, READ_CONTROL | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return L"<missing>";
    }
    std::vector<BYTE> descriptor(4096);
    DWORD size = static_cast<DWORD>(descriptor.size());
    const LONG status = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    RegCloseKey(key);
    wchar_t* text = nullptr;
    if (status != ERROR_SUCCESS ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return L"<unreadable>";
    }
    std::wstring result(text);
    LocalFree(text);
    return result;
}

void setAccessList(const wchar_t* keyPath, const wchar_t* sddl) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, WRITE_DAC | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    LocalFree(descriptor);
    RegCloseKey(key);
}

// The settings hold the extra options, and with them often the VPN's key: only administrators
// and SYSTEM may read them. A key left readable by an older launcher is repaired, its values kept.
TEST_F(RegistrySettingsStoreTest, OnlyAdministratorsAndSystemMayOpenTheKey) {
    const std::wstring param = L"-k secret";
    writeRaw(L"Param", REG_SZ, param.c_str(),
             static_cast<DWORD>((param.size() + 1) * sizeof(wchar_t)));
    setAccessList(kTestKey, L"D:(A;OICI;KR;;;BU)(A;OICI;KA;;;BA)(A;OICI;KA;;;SY)");
    ASSERT_NE(accessListOf(kTestKey).find(L";BU)"), std::wstring::npos)
        << "this registry keeps no access lists of keys";

    const RegistrySettingsStore repairing{kTestKeyText};
    EXPECT_EQ(accessListOf(kTestKey), kSettingsKeyAccess);
    EXPECT_EQ(readWith(KEY_WOW64_32KEY, kTestKey, L"Param"), param);

    // A key made by a write has the list from the start.
    deleteTestKeys();
    ASSERT_TRUE(store.writeSetting("Name", "group"));
    EXPECT_EQ(accessListOf(kTestKey), kSettingsKeyAccess);
}

TEST(RegistrySettingsStore, DefaultKeyIsTheLaunchersSettingsKey) {
    RegistrySettingsStore store;
    const std::string name = "ShellbaseTestValue";
    ASSERT_TRUE(store.writeSetting(name, "x"));
    EXPECT_EQ(readMachineText("software\\Pelladon\\Vextral\\setting", name), "x");
    EXPECT_TRUE(store.deleteSetting(name));
    EXPECT_EQ(readMachineText("software\\Pelladon\\Vextral\\setting", name), std::nullopt);
}

}  // namespace
}  // namespace vextral
