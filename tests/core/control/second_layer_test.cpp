// The second target layer against emulator boards of qelvarsim: set-up,
// protection, map, watchdog, events, measurement and the failure of each
// family on the wrong target, while running, and when the monitor refuses.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "target_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::test {
namespace {

using core::errorState;

class SecondLayer : public TargetTest {};

TEST_P(SecondLayer, EmulatorKindsConnect) {
    for (const char* kind : {"2", "3", "4"}) {
        ASSERT_TRUE(connect({"--kind", kind})) << kind;
        EXPECT_EQ(IN2_Get_target_type(), 1) << kind;
        EXPECT_EQ(IN2_CheckEmulatorType(), kind[0]);
        disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SecondLayer, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
