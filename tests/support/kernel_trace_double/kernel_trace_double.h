// A core for the kernel trace windows made of arrays a test fills: a
// shared library that defines the core's trace names (recorded area and
// cycles, the event table of stored 13-word entries, the combination, the
// stop/continue setting, the trace mode, the write condition and the
// logic) and links the real core library for every other name. A program
// that opens it by path and binds names on its handle finds these first
// and the real core's others, so the windows run over the loaded program,
// the target and the time texts of the real core. Only a program that
// links no core objects may load it: its core is the shipped library.
#pragma once

#include "core/api/in2.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {

struct KernelTraceDouble {
    // The recorded area: cycles[i] is cycle firstCycle + i; empty means no
    // trace (the area read fails).
    std::vector<QelTraceRecord> cycles;
    std::int32_t firstCycle = 0;
    char stopContinue = '1';
    std::int32_t traceMode = 265;
    // The count word, then six entries of 13 words. A data event stores its
    // two addresses and eight settings in the entry's first ten words.
    std::array<std::int32_t, 1 + 6 * 13> eventTable{};
    char condition[3] = {'1', '2', '3'};
    std::int32_t masks[2] = {5, 7};
    QelCombinationRecord combination{};
    std::array<std::int32_t, 13> logic{};
    std::int32_t logicBlock = -1;
    // The setters called, in order ("Rm", "rp_mode", "ev_data 0", "ev 3",
    // "write_condition", "ev_combi", "Logic").
    std::vector<std::string> calls;
    int cycleReads = 0;

    // The user's settings the tests start from.
    void reset() { *this = KernelTraceDouble{}; }
};

}  // namespace qel::test

// The name a program looks up on the double's handle for its state.
inline constexpr const char* kKernelTraceDoubleState = "QelKernelTraceDoubleState";
extern "C" {
using KernelTraceDoubleStateFn = qel::test::KernelTraceDouble* (*)();
}
