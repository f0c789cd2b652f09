#include "support/engine_fixture.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

std::vector<std::int32_t> modes;
std::int32_t recordMode(std::int32_t mode) {
    modes.push_back(mode);
    return mode == 0 || mode == 1;
}

// A program that switches the host's events off gets them switched on
// again when it ends, and when its engine goes without ending.
TEST(EventMode, IsRestoredWhenTheProgramEndsOrIsReleased) {
    qel::macro::CoreFunctions core;
    core.EVT_RequestMode = recordMode;
    RecordingPorts ports;
    ports.ports.core = &core;

    modes.clear();
    runProgram(ports, ServiceProgram(INT, 93, {0u}).code);
    EXPECT_EQ(modes, (std::vector<std::int32_t>{0, 1}));

    modes.clear();
    ServiceProgram waits({{INT, 93, {0u}}}, false);
    waits.code.windowPrologue();
    waits.finish();
    {
        auto machine = runProgram(ports, waits.code);
        EXPECT_TRUE(machine->IsWindowMode());
        EXPECT_EQ(modes, (std::vector<std::int32_t>{0}));
    }
    EXPECT_EQ(modes, (std::vector<std::int32_t>{0, 1}));

    modes.clear();
    runProgram(ports, ServiceProgram(INT, 93, {1u}).code);
    EXPECT_EQ(modes, (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace qel::test::macro
