// A core for the kernel trace made of arrays the test fills: symbols,
// memory words, the recorded cycles, the event table of stored 13-word
// entries, the write condition, the combination, the stop/continue
// setting, the trace mode and the logic, the trace's stop, clear and
// restart. Its functions sit in a table of core functions as the library
// binds them; the time texts and conversions are the real core's.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/library/core_functions.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qel::rtos::test {

struct FakeTraceCore {
    std::map<std::string, std::uint32_t> symbols;
    std::map<std::uint32_t, std::uint32_t> words;  // unset words read as 0
    std::vector<QelTraceRecord> cycles;
    std::int32_t firstCycle = 0;
    bool noTrace = false;
    char rm = '1';
    std::int32_t rpMode = 265;
    std::array<std::int32_t, 1 + 6 * 13> eventTable{};
    char condition[3] = {'1', '2', '3'};
    std::int32_t masks[2] = {5, 7};
    QelCombinationRecord combination{};
    std::array<std::int32_t, 13> logic{};
    std::int32_t logicBlock = -1;
    std::int32_t lang = 1;
    std::vector<std::string> calls;  // the setters called, in order
    int cycleReads = 0;

    RtosCoreFunctions functions() const;
    // The kernel of the tests: symbols at fixed addresses, vectors and task
    // entries in memory.
    void installKernel(std::uint32_t tasks = 5);
};

FakeTraceCore& fakeTraceCore();
void resetFakeTraceCore();

// Addresses of the fake kernel.
inline constexpr std::uint32_t kRunTsk = 0x4001;
inline constexpr std::uint32_t kSysTrc = 0x4010;
inline constexpr std::uint32_t kTcbStat = 0x4020;
inline constexpr std::uint32_t kIntVector = 0x8000;
inline constexpr std::uint32_t kTcbEntries = 0x9000;

// Cycles as the trace records them.
QelTraceRecord vectorRead(std::uint32_t address, double time);
QelTraceRecord byteWrite(std::uint32_t address, std::uint32_t value, double time);
QelTraceRecord wordWrite(std::uint32_t address, std::uint32_t value, double time);
// The upper half-word read of a table vector (0-63) or fixed vector (100-108).
QelTraceRecord enterVector(std::uint32_t vector, double time);

// The items of an analysis, each "type>kind/id" for a switch, "S
// id=status" for a task state, "C seq:w0,w1.." for a service call.
std::string itemsText(const AnalysisItemList& items);

}  // namespace qel::rtos::test
