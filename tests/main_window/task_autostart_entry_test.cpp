// The logon task through the launcher's own rules and the real Task Scheduler: switching on
// registers it with every setting (read back through Task Scheduler's COM interface and from the
// XML file it keeps under system32\tasks), switching off deletes it, a failed registration shows
// the failure notice, and an old Run value of this launcher becomes the task.
//
// Wine 8's Task Scheduler keeps a task's settings but neither stores nor reads its actions,
// principal or triggers (it writes an empty <Exec/>, an empty <Principal> and no trigger). There
// the test of those items says so and skips; autostart_task_test.cpp checks the document that
// carries them natively.
#include "main_window/task_autostart_entry.h"

#include <windows.h>

#include <oleauto.h>
#include <taskschd.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "main_window/run_key_autostart_entry.h"
#include "main_window/run_value_migration.h"
#include "settings/machine_registry.h"
#include "task_xml_text.h"

namespace vextral {
namespace {

// Which launcher may be switched on is decided (and tested) apart: here every one may.
const AdministratorsOnlyCheck kEveryLauncher = [](std::wstring_view path) {
    return ProgramPlaceReading{ProgramPlace::AdministratorsOnly, std::wstring(path)};
};

using Microsoft::WRL::ComPtr;

// The task's file in Task Scheduler's folder of the native System32, which a 32-bit program on
// 64-bit Windows reaches as Sysnative (its own System32 is SysWOW64).
std::wstring taskFile() {
    BOOL underWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &underWow64);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + (underWow64 ? L"\\Sysnative" : L"\\System32") +
           L"\\Tasks\\Vextral";
}

// The task's XML file as text (Wine writes UTF-8; Windows UTF-16 with a byte order mark).
std::wstring taskFileText() {
    std::ifstream file(taskFile().c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                            (bytes.size() - 2) / sizeof(wchar_t));
    }
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    text.data(), static_cast<int>(text.size())));
    return text;
}

std::string narrowText(const std::wstring& text) {
    std::string bytes(text.size() * 4, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
    return bytes;
}

// What Task Scheduler itself reports of the registered task.
struct RegisteredSettings {
    bool found = false;
    TASK_LOGON_TYPE logonType = TASK_LOGON_NONE;
    TASK_RUNLEVEL_TYPE runLevel = TASK_RUNLEVEL_LUA;
    std::wstring principalUser;
    std::wstring command, arguments, workingDirectory;
    VARIANT_BOOL disallowOnBatteries = VARIANT_TRUE, stopOnBatteries = VARIANT_TRUE;
    std::wstring timeLimit;
    TASK_INSTANCES_POLICY instances = TASK_INSTANCES_PARALLEL;
    int priority = -1;
};

std::wstring taken(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return result;
}

RegisteredSettings readRegisteredTask() {
    RegisteredSettings read;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ComPtr<ITaskService> service;
        VARIANT none;
        VariantInit(&none);
        ComPtr<ITaskFolder> folder;
        ComPtr<IRegisteredTask> task;
        ComPtr<ITaskDefinition> definition;
        BSTR root = SysAllocString(L"\\");
        BSTR name = SysAllocString(L"Vextral");
        const bool opened =
            SUCCEEDED(CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&service))) &&
            SUCCEEDED(service->Connect(none, none, none, none)) &&
            SUCCEEDED(service->GetFolder(root, &folder)) &&
            SUCCEEDED(folder->GetTask(name, &task)) && SUCCEEDED(task->get_Definition(&definition));
        SysFreeString(root);
        SysFreeString(name);
        if (opened) {
            read.found = true;
            ComPtr<IPrincipal> principal;
            if (SUCCEEDED(definition->get_Principal(&principal))) {
                BSTR user = nullptr;
                principal->get_UserId(&user);
                read.principalUser = taken(user);
                principal->get_LogonType(&read.logonType);
                principal->get_RunLevel(&read.runLevel);
            }
            ComPtr<ITaskSettings> settings;
            if (SUCCEEDED(definition->get_Settings(&settings))) {
                settings->get_DisallowStartIfOnBatteries(&read.disallowOnBatteries);
                settings->get_StopIfGoingOnBatteries(&read.stopOnBatteries);
                BSTR limit = nullptr;
                settings->get_ExecutionTimeLimit(&limit);
                read.timeLimit = taken(limit);
                settings->get_MultipleInstances(&read.instances);
                settings->get_Priority(&read.priority);
            }
            ComPtr<IActionCollection> actions;
            ComPtr<IAction> action;
            ComPtr<IExecAction> exec;
            if (SUCCEEDED(definition->get_Actions(&actions)) &&
                SUCCEEDED(actions->get_Item(1, &action)) && SUCCEEDED(action.As(&exec))) {
                BSTR text = nullptr;
                exec->get_Path(&text);
                read.command = taken(text);
                text = nullptr;
                exec->get_Arguments(&text);
                read.arguments = taken(text);
                text = nullptr;
                exec->get_WorkingDirectory(&text);
                read.workingDirectory = taken(text);
            }
        }
    }
    CoUninitialize();
    return read;
}

// No task and no Run value before and after each test.
class TaskAutostartEntryTest : public testing::Test {
  protected:
    void SetUp() override { removeAll(); }
    void TearDown() override { removeAll(); }

    static void removeAll() {
        RemoveDirectoryW(taskFile().c_str());
        TaskAutostartEntry().deleteEntry();
        deleteMachineValue(kRunKey, kRunValueName);
    }

    TaskAutostartEntry task;
    RunKeyAutostartEntry runValue;
};

bool taskFileExists() {
    return GetFileAttributesW(taskFile().c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(TaskAutostartEntryTest, SwitchingOnRegistersTheTaskWithItsSettingsAndDeletingRemovesIt) {
    const std::wstring path = L"C:\\Users\\Björn 김민준\\AppData\\Local\\Vextral ø\\vextral.exe";
    EXPECT_EQ(task.readEntry(), std::nullopt);
    EXPECT_FALSE(readAutostartState(task));

    const AutostartToggleResult on =
        toggleAutostart(task, kAutostartCaptionOff, path, kEveryLauncher);
    EXPECT_EQ(on.caption, kAutostartCaptionOn);
    EXPECT_EQ(on.notice, "已将Vextral添加到自启动项");
    EXPECT_TRUE(taskFileExists());
    EXPECT_EQ(runValue.readEntry(), std::nullopt);  // nothing goes to the Run key any more

    const RegisteredSettings read = readRegisteredTask();
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.disallowOnBatteries, VARIANT_FALSE);
    EXPECT_EQ(read.stopOnBatteries, VARIANT_FALSE);
    EXPECT_EQ(read.timeLimit, L"PT0S");
    EXPECT_EQ(read.instances, TASK_INSTANCES_IGNORE_NEW);
    EXPECT_EQ(read.priority, 4);
    const std::wstring xml = taskFileText();
    const struct {
        const wchar_t* name;
        const wchar_t* text;
    } settings[] = {
        {L"DisallowStartIfOnBatteries", L"false"},
        {L"StopIfGoingOnBatteries", L"false"},
        {L"ExecutionTimeLimit", L"PT0S"},
        {L"MultipleInstancesPolicy", L"IgnoreNew"},
        {L"Priority", L"4"},
        {L"AllowStartOnDemand", L"false"},
    };
    for (const auto& [name, text] : settings) {
        EXPECT_EQ(elementText(xml, L"Settings", name), text) << narrowText(xml);
    }

    EXPECT_TRUE(task.deleteEntry());
    EXPECT_FALSE(taskFileExists());
    EXPECT_EQ(task.readEntry(), std::nullopt);
    EXPECT_TRUE(task.deleteEntry());  // already gone: still fine
}

// Launcher paths of every kind: blanks, Chinese, a user name that GBK cannot hold, and characters
// that XML reserves.
TEST_F(TaskAutostartEntryTest, TheActionPrincipalAndTriggerAreReadBackAndSwitchingOffDeletesIt) {
    ASSERT_TRUE(task.writeEntry(L"\"C:\\V\\vextral.exe\" auto"));
    if (readRegisteredTask().command.empty()) {
        GTEST_SKIP() << "this Task Scheduler (Wine's) keeps no actions, principals or triggers";
    }
    const std::wstring user = currentAccountName();
    const std::wstring folders[] = {
        L"C:\\Program Files (x86)\\我的 工具",
        L"C:\\Users\\Björn 김민준\\AppData\\Local\\Vextral ø",
        L"C:\\Tools & <Things> 'a'",
    };
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(narrowText(folder));
        removeAll();
        const std::wstring path = folder + L"\\vextral.exe";
        const AutostartToggleResult on =
            toggleAutostart(task, kAutostartCaptionOff, path, kEveryLauncher);
        EXPECT_EQ(on.caption, kAutostartCaptionOn);
        EXPECT_EQ(task.readEntry(), L"\"" + path + L"\" auto");
        EXPECT_TRUE(readAutostartState(task));
        EXPECT_EQ(task.registeredUser(), user);

        const RegisteredSettings read = readRegisteredTask();
        EXPECT_EQ(read.principalUser, user);
        EXPECT_EQ(read.logonType, TASK_LOGON_INTERACTIVE_TOKEN);
        EXPECT_EQ(read.runLevel, TASK_RUNLEVEL_HIGHEST);
        EXPECT_EQ(read.command, L"\"" + path + L"\"");
        EXPECT_EQ(read.arguments, L"auto");
        EXPECT_EQ(read.workingDirectory, folder);
        const std::wstring xml = taskFileText();
        EXPECT_NE(elementText(xml, L"LogonTrigger", L"UserId"), L"<none>") << narrowText(xml);

        const AutostartToggleResult off = toggleAutostart(task, on.caption, path, kEveryLauncher);
        EXPECT_EQ(off.caption, kAutostartCaptionOff);
        EXPECT_EQ(off.notice, "");
        EXPECT_FALSE(taskFileExists());
    }
}

// A folder where the task's file belongs makes Task Scheduler refuse the registration.
TEST_F(TaskAutostartEntryTest, AFailedRegistrationShowsTheFailureNoticeAndKeepsTheCaption) {
    ASSERT_TRUE(CreateDirectoryW(taskFile().c_str(), nullptr));
    const AutostartToggleResult result =
        toggleAutostart(task, kAutostartCaptionOff, L"C:\\V\\vextral.exe", kEveryLauncher);
    EXPECT_EQ(result.caption, kAutostartCaptionOff);
    EXPECT_EQ(result.notice, "自启动项添加失败！\r\n请检查Vextral权限或是否被安全软件拦截");
}

TEST_F(TaskAutostartEntryTest, AnOldRunValueOfThisLauncherBecomesTheTaskAndAnotherCopysStays) {
    const std::wstring path = L"C:\\Program Files (x86)\\Vextral\\vextral.exe";
    const struct {
        std::wstring runValue;
        bool taskDirectoryInTheWay;
        RunValueMigration outcome;
        bool valueStays;
    } rows[] = {
        {L"\"" + path + L"\" auto", false, RunValueMigration::Converted, false},
        {L"\"C:\\PROGRAM FILES (X86)\\vextral\\VEXTRAL.EXE\" AUTO", false,
         RunValueMigration::Converted, false},
        {L"\"D:\\Downloads\\vextral.exe\" auto", false, RunValueMigration::KeptForeign, true},
        {L"\"" + path + L"\"", false, RunValueMigration::KeptForeign, true},
        {L"\"" + path + L"\" auto", true, RunValueMigration::TaskFailed, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(narrowText(row.runValue));
        removeAll();
        ASSERT_TRUE(runValue.writeEntry(row.runValue));
        if (row.taskDirectoryInTheWay) {
            ASSERT_TRUE(CreateDirectoryW(taskFile().c_str(), nullptr));
        }
        EXPECT_EQ(migrateRunValue(runValue, task, path), row.outcome);
        EXPECT_EQ(runValue.readEntry(),
                  row.valueStays ? std::optional(row.runValue) : std::nullopt);
        EXPECT_EQ(taskFileExists() && !row.taskDirectoryInTheWay,
                  row.outcome == RunValueMigration::Converted);
    }
}

}  // namespace
}  // namespace vextral
