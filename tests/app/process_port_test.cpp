/*
 * Checks the comparison of process names and the rule for ending other copies without touching
 * real processes. FakeProcesses answers from the ids and start times a test puts in, and records
 * the name it was asked for and the ids it was told to end. The survivor test gives each copy that
 * is still alive its own fake and runs the rule from that copy's side, gathering the ended ids in
 * between.
 */
#include "core/process_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vextral {
namespace {

using testing::ElementsAre;

// The pair [ and { differs by 0x20, just as upper and lower case letters do, so it catches a
// comparison that folds that bit without checking for letters first.
TEST(ProcessNameEquals, IgnoresOnlyAsciiLetterCaseWhenAsked) {
    const struct {
        std::u16string left;
        std::u16string right;
        bool caseSensitive;
        bool equal;
    } cases[] = {
        {u"vextral.exe", u"vextral.exe", true, true},
        {u"vextral.exe", u"Vextral.EXE", true, false},
        {u"vextral.exe", u"Vextral.EXE", false, true},
        {u"vextral.exe", u"vextral.ex", false, false},
        {u"vextral.exe", u"vextral2.exe", false, false},
        {u"\u00e4.exe", u"\u00c4.exe", false, false},  // not ASCII: exact
        {u"\u8fde.exe", u"\u8fde.EXE", false, true},
        {u"[.exe", u"{.exe", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processNameEquals(c.left, c.right, c.caseSensitive), c.equal);
    }
}

class FakeProcesses : public ProcessPort {
  public:
    std::string ownExecutableName() const override { return "Vextral.exe"; }
    ProcessId currentProcessId() const override { return self; }
    std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                bool caseSensitive) const override {
        // Recorded from a const method, which is why these two fields are mutable.
        listedName = std::string(imageName);
        listedCaseSensitive = caseSensitive;
        return listed;
    }
    std::optional<std::uint64_t> startTime(ProcessId id) const override {
        const auto found = startTimes.find(id);
        if (found == startTimes.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    bool terminateProcess(ProcessId id) override {
        // The id is recorded before the result is decided, so a refused attempt shows up in the
        // list too.
        terminated.push_back(id);
        return id != 7;  // one of them cannot be ended
    }

    ProcessId self = 42;
    std::vector<ProcessId> listed;
    // Start times by id; 0 is never listed (this process), so none: every copy counts as older.
    std::map<ProcessId, std::uint64_t> startTimes;
    mutable std::string listedName;
    // Starts as true so that the test can tell a passed false from a call that never came.
    mutable bool listedCaseSensitive = true;
    std::vector<ProcessId> terminated;
};

TEST(TerminateOtherInstances, EndsEveryOtherCopyInListOrderButNeverItself) {
    FakeProcesses processes;
    // 42 is this process and 0 is skipped as well. Ending 7 fails, yet 3 after it is still tried.
    processes.listed = {9, 42, 7, 0, 3};
    terminateOtherInstances(processes);
    EXPECT_EQ(processes.listedName, "Vextral.exe");
    EXPECT_FALSE(processes.listedCaseSensitive);
    EXPECT_THAT(processes.terminated, ElementsAre(9, 7, 3));
}

// Copies started together (the logon task and a click): each copy ends only those that started
// before it, so exactly one, the newest, survives, whichever copy looks first.
TEST(TerminateOtherInstances, EndsOnlyOlderCopiesSoThatExactlyOneSurvives) {
    struct Copy {
        ProcessId id;
        std::uint64_t start;
    };
    // In "three at once", 42 runs first and ends 9 (same tick, smaller id) and 3 (older), but not
    // 77. Then 9 is skipped as already ended, 77 ends 42, and 3 is skipped, which leaves 77.
    const struct {
        const char* name;
        std::vector<Copy> copies;
        ProcessId survivor;
    } cases[] = {
        {"one started later", {{42, 1000}, {9, 1001}}, 9},
        {"one started earlier", {{42, 1000}, {9, 999}}, 42},
        {"the same tick: the larger id is the newer", {{42, 1000}, {9, 1000}}, 42},
        {"three at once", {{42, 1000}, {9, 1000}, {77, 1000}, {3, 998}}, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every copy runs the rule as this process; a copy ended by an earlier one does nothing.
        std::set<ProcessId> ended;
        for (const Copy& self : c.copies) {
            if (ended.contains(self.id)) {
                continue;
            }
            FakeProcesses processes;
            processes.self = self.id;
            // Each copy sees the full list, including copies already ended, as if all had taken
            // their snapshot at the same moment.
            for (const Copy& copy : c.copies) {
                processes.listed.push_back(copy.id);
                processes.startTimes[copy.id] = copy.start;
            }
            terminateOtherInstances(processes);
            // Several copies may end the same id; the set counts it once.
            ended.insert(processes.terminated.begin(), processes.terminated.end());
        }
        std::vector<ProcessId> survivors;
        for (const Copy& copy : c.copies) {
            if (!ended.contains(copy.id)) {
                survivors.push_back(copy.id);
            }
        }
        EXPECT_THAT(survivors, ElementsAre(c.survivor));
    }
}

// An empty list is what the rule has to work with when no processes could be read.
TEST(TerminateOtherInstances, NoSnapshotEndsNothing) {
    FakeProcesses processes;
    terminateOtherInstances(processes);
    EXPECT_TRUE(processes.terminated.empty());
}

}  // namespace
}  // namespace vextral
