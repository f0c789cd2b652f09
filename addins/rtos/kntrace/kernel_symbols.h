// What the kernel trace needs to know of the loaded kernel: the addresses
// of its bookkeeping variables, the handlers in its vector tables and the
// entry address of each task, read once at the start of every analysis.
#pragma once

#include "addins/rtos/library/core_functions.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qel::rtos {

inline constexpr std::uint32_t kFixedVectorBase = 0xFFFFDC;
inline constexpr std::uint32_t kFixedVectorEnd = 0xFFFFFF;
inline constexpr std::uint32_t kFixedVectorCount = 9;
inline constexpr std::uint32_t kTableVectorCount = 64;
inline constexpr std::uint32_t kFirstFixedVector = 100;
inline constexpr std::uint32_t kMaxTaskIds = 255;

struct KernelSymbols {
    std::uint32_t runTsk = 0;      // __RUNtsk: the running task's byte
    std::uint32_t sysTrc = 0;      // __SYS_TRC: the service-call trace word
    std::uint32_t tcbStat = 0;     // __TCB_stat: one status byte per task
    std::uint32_t numTsk = 0;      // kernelTaskCount of __NUM_TSK
    std::uint32_t intVector = 0;   // __INT_VECTOR
    std::uint32_t dTcbEnt = 0;     // __D_TCB_ENT: task entry addresses
    std::uint32_t farMsgModel = 0;  // FAR_MSG_MODEL, 0 when missing
    std::array<std::uint32_t, kTableVectorCount> handlers{};
    std::array<std::uint32_t, kFixedVectorCount> fixedHandlers{};
    std::vector<std::uint32_t> taskEntries;  // task id 1 first
    bool read = false;

    // 1 with the slot address and handler of table vector n, 0 for n >= 64.
    int GetVectorEntry(std::uint32_t n, std::uint32_t& slot, std::uint32_t& handler) const;
    // The same for fixed vector k (0..8).
    int GetFixedVectorEntry(std::uint32_t k, std::uint32_t& slot, std::uint32_t& handler) const;
    // 1 with the entry address of a task id 1..__NUM_TSK.
    int GetKernelTaskEntry(std::uint32_t id, std::uint32_t& entry) const;
};

// The tasks the trace follows for a __NUM_TSK value: at most the 255 task
// ids the entry table holds. The status event is programmed and the status
// writes are analysed over this one count, so the trace keeps no status
// write that the analysis could not place.
std::uint32_t kernelTaskCount(std::uint32_t numTsk);

// 1 with every symbol and table read; 0 when a required symbol is missing
// or a read fails (the snapshot is then not to be used).
int ReadKernelSymbols(const RtosCoreFunctions& core, KernelSymbols& symbols);

// The value of a symbol (kind 1), or none.
bool symbolValue(const RtosCoreFunctions& core, const char* name, std::uint32_t& value);

}  // namespace qel::rtos
