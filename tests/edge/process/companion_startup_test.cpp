/*
 * Tests the preparation of companion programs at startup against a fake machine, in-memory
 * companion files and a fake window. Each case sets whether a TAP adapter exists and what state
 * the three files are in, then compares the returned message and the exact order of writes and
 * runs. An empty message means that startup may go on; after a failure, no later step may appear
 * in the events.
 */
#include "edge/process/companion_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_machine_facts.h"
#include "support/fake_main_window.h"
#include "support/memory_companions.h"

namespace vextral {
namespace {

// The TAP driver first, then the signal tool and the command shell, written anew over whatever
// file is there; the first failure names the message that ends the launcher.
TEST(CompanionStartupTest, TapDriverThenTheSignalToolAndTheCommandShellEachWithItsMessage) {
    using Content = MemoryCompanions::Content;
    // The events hold attempts, not successes: a write that fails is still listed, as the last
    // entry. When the driver is installed, the installer is written twice, once before it runs and
    // once after.
    struct Case {
        const char* title;
        bool tapAdapter;
        MemoryCompanions::File installer;
        MemoryCompanions::File signalTool;
        MemoryCompanions::File commandShell;
        std::string failure;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"adapter present, old signal tool replaced",
         true,
         {},
         {Content::OtherBytes, true, false},
         {},
         "",
         {"write signal_vextral.exe", "write cmd_vextral.exe"}},
        {"driver installed first",
         false,
         {},
         {},
         {},
         "",
         {"write tap_vextral.exe", "run \"C:\\Temp\\tap_vextral.exe\" /S", "write tap_vextral.exe",
          "write signal_vextral.exe", "write cmd_vextral.exe"}},
        {"installer cannot be written",
         false,
         {Content::Missing, false, false},
         {},
         {},
         "载入组件失败:Tap，请检查程序权限",
         {"write tap_vextral.exe"}},
        {"signal tool cannot be written",
         true,
         {},
         {Content::Carried, false, false},
         {},
         "载入组件失败:SendSignal，请检查程序权限",
         {"write signal_vextral.exe"}},
        {"command shell cannot be written",
         true,
         {},
         {},
         {Content::Carried, false, false},
         "载入组件失败:cmd，请检查程序权限",
         {"write signal_vextral.exe", "write cmd_vextral.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // All fakes are made anew for each case, so neither events nor file contents carry over.
        FakeMachineFacts machine;
        if (c.tapAdapter) {
            // This description alone makes the driver count as present, so these cases expect no
            // installer event.
            machine.descriptions = {"TAP-Windows Adapter V9"};
        }
        MemoryCompanions companions;
        companions.files[Companion::TapInstaller] = c.installer;
        companions.files[Companion::SignalTool] = c.signalTool;
        companions.files[Companion::CommandShell] = c.commandShell;
        FakeMainWindow window;

        EXPECT_EQ(prepareCompanionsAtStartup({machine, companions, window}), c.failure);
        EXPECT_EQ(companions.events, c.events);
        // The events only show that a write was tried, so the contents are checked too: the old
        // signal tool starts as OtherBytes and must end as Carried.
        if (c.failure.empty()) {
            EXPECT_EQ(companions.files[Companion::SignalTool].content, Content::Carried);
            EXPECT_EQ(companions.files[Companion::CommandShell].content, Content::Carried);
        }
    }
}

}  // namespace
}  // namespace vextral
