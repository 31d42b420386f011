#include "core/process_rights.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(ProcessRights, OnlyAProcessWithAdministratorRightsCountsAsOurs) {
    const struct {
        ProcessRights rights;
        bool administrator;
    } cases[] = {
        {{}, false},  // a plain user's process, or a token that cannot be read
        {{.elevated = true}, true},
        {{.system = true}, true},
        {{.administratorsEnabled = true}, true},  // an administrator with UAC off
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runsWithAdministratorRights(c.rights), c.administrator);
    }
}

}  // namespace
}  // namespace vextral
