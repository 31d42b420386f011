// Searches on short-lived system threads, as the launcher's workers run them (CreateThread): a
// thread's end must leave the heaps sound. Matcher memory once lived in thread_local objects,
// whose destructors MinGW runs after it has freed their storage; each worker's end then freed
// stale pointers and corrupted the heap, which crashed the launcher a little later.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "launcher_patterns.h"
#include "text/regex_object.h"

namespace vextral {
namespace {

DWORD WINAPI searchAndEnd(void*) {
    RegexObject trace;
    trace.search(testing::kTracePattern,
                 "05/Mar/2024 09:15:30 [edge.c:120] created local tap device IP: 10.0.0.2");
    return trace.matchCount() == 1 ? 0 : 1;
}

bool heapsAreSound() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    for (HANDLE heap : heaps) {
        if (!HeapValidate(heap, 0, nullptr)) {
            return false;
        }
    }
    return true;
}

TEST(RegexOnWorkerThreads, SearchesOnShortLivedThreadsLeaveTheHeapsSound) {
    for (int round = 0; round < 20; ++round) {
        const HANDLE thread = CreateThread(nullptr, 0, &searchAndEnd, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        DWORD matched = 1;
        GetExitCodeThread(thread, &matched);
        CloseHandle(thread);
        EXPECT_EQ(matched, 0u);
        // Memory is handed out again between the threads, as the launcher's work does.
        std::vector<std::vector<char>> churn(64, std::vector<char>(96));
        ASSERT_TRUE(heapsAreSound()) << "after thread " << round;
    }
}

}  // namespace
}  // namespace vextral
