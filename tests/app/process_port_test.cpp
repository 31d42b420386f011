#include "core/process_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vextral {
namespace {

using testing::ElementsAre;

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
    ProcessId currentProcessId() const override { return 42; }
    std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                bool caseSensitive) const override {
        listedName = std::string(imageName);
        listedCaseSensitive = caseSensitive;
        return listed;
    }
    bool terminateProcess(ProcessId id) override {
        terminated.push_back(id);
        return id != 7;  // one of them cannot be ended
    }

    std::vector<ProcessId> listed;
    mutable std::string listedName;
    mutable bool listedCaseSensitive = true;
    std::vector<ProcessId> terminated;
};

TEST(TerminateOtherInstances, EndsEveryOtherCopyInListOrderButNeverItself) {
    FakeProcesses processes;
    processes.listed = {9, 42, 7, 0, 3};
    terminateOtherInstances(processes);
    EXPECT_EQ(processes.listedName, "Vextral.exe");
    EXPECT_FALSE(processes.listedCaseSensitive);
    EXPECT_THAT(processes.terminated, ElementsAre(9, 7, 3));
}

TEST(TerminateOtherInstances, NoSnapshotEndsNothing) {
    FakeProcesses processes;
    terminateOtherInstances(processes);
    EXPECT_TRUE(processes.terminated.empty());
}

}  // namespace
}  // namespace vextral
