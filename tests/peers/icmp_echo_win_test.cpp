// The ICMP echo and the name lookup under Wine, against this machine only.
#include "peers/icmp_echo_win.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(IcmpEchoTest, ResolvesDottedAddressesToThemselvesAndLoopbackNames) {
    struct Case {
        const char* host;
        const char* address;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1.2.3", "127.1.2.3"},
        {"localhost", "127.0.0.1"},
        {"", ""},  // not this machine's own address
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveIPv4(c.host), c.address) << c.host;
    }
}

TEST(IcmpEchoTest, AnEchoOfThisMachineComesBackWithinTheTimeLimit) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        // The measured span also takes in the name lookup, so its limit of 2000 ms is wider than
        // the 500 ms given to the echo itself.
        const ULONGLONG start = GetTickCount64();
        const int milliseconds = pingOnce(host, 500);
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_GE(milliseconds, 0) << host << ": no reply (does Wine reach ICMP sockets here?)";
        EXPECT_LT(milliseconds, 500) << host;
        EXPECT_LT(took, 2000u) << host;
    }
}

// The result -1 is the failure value, kept apart from 0, which is a valid time for a fast reply.
TEST(IcmpEchoTest, AnEmptyHostFailsWithoutAnEcho) {
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(pingOnce("", 500), -1);
    // The limit lies below the 500 ms passed as the timeout, so a call that sat out its whole
    // timeout would fail here even with the right result.
    EXPECT_LT(GetTickCount64() - start, 400u) << "no echo was waited for";
}

}  // namespace
}  // namespace vextral
