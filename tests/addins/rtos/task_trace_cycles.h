// What the task trace reads from the test double: the writes of the
// running-task variable as trace cycles, the way the bus recorded them (a
// byte, a word at an even address, a 16-bit variable on the odd byte lane),
// and the "RTOS Information" keys of the test's settings file.
#pragma once

#include "addins/rtos/library/core_functions.h"

#include <cstdint>
#include <vector>

namespace qel::rtos::test {

enum class PidWrite { Byte, EvenWord, OddLane };

struct PidSwitch {
    std::uint32_t id;
    double time;
};

// One trace cycle per write, in order.
std::vector<QelTraceRecord> pidWrites(std::uint32_t address, PidWrite kind, const std::vector<PidSwitch>& writes);

// Writes the three keys (a null text leaves its key out) after emptying
// the section.
void storeRtosInformation(const char* address, const char* size, const char* entry);

// A core table: the real core's functions, with the trace calls of the fake
// trace core in their place.
RtosCoreFunctions withFakeTrace(const RtosCoreFunctions& real);

}  // namespace qel::rtos::test
