// The kinds of bus cycle the kernel trace understands, decided from the
// status word of the core's trace records with the same decoder the trace
// views use: vector reads of the interrupt tables, byte writes of the
// running task and task states, word and byte writes of the service-call
// trace word.
#pragma once

#include "addins/rtos/kntrace/kernel_symbols.h"
#include "core/api/in2.h"

#include <cstdint>
#include <optional>

namespace qel::rtos {

// Set on cycles the trace marks as not to be used.
inline constexpr std::uint16_t kCycleIgnored = 0x0100;
// Must be clear on every write the analysis takes.
inline constexpr std::uint16_t kCycleWriteRejected = 0x0002;

// A write of the program: its width in bytes (1 or 2) and the value
// written, a byte taken from the lane its address and status select.
struct KernelWrite {
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    int size = 1;
};

std::optional<KernelWrite> kernelWrite(const QelTraceRecord& cycle);

// A read of a vector slot in the fixed area or the interrupt table.
bool IsVectorFetch(const KernelSymbols& s, const QelTraceRecord& cycle);
// The vector a slot's upper half-word read enters: 0-63 of the table, 100
// to 108 for the fixed slots; none for the lower half-word.
std::optional<std::uint32_t> GetVectorNumber(const KernelSymbols& s, const QelTraceRecord& cycle);
bool IsRunTaskWrite(const KernelSymbols& s, const QelTraceRecord& cycle);
bool IsSysTrcWordWrite(const KernelSymbols& s, const QelTraceRecord& cycle);
bool IsSysTrcByteWrite(const KernelSymbols& s, const QelTraceRecord& cycle);
// The task id a status byte write belongs to, or none.
std::optional<std::uint32_t> TaskStatusWriteId(const KernelSymbols& s, const QelTraceRecord& cycle);

}  // namespace qel::rtos
