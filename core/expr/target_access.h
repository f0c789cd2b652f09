// The evaluator's four target operations: a memory read of 1 to 4 bytes in
// the target's byte order, a memory write, a register read in the debugging
// information's numbering and the widening of a 16-bit address. In
// RAM-monitor mode reads come from the window's copy.
#pragma once

#include <cstdint>
#include <span>

#include "core/expr/evaluator_target.h"
#include "core/expr/ram_monitor_copy.h"

namespace qel::core::expr {

class TargetAccess {
public:
    TargetAccess(EvaluatorTarget& target, RamMonitorCopy& ramMonitor)
        : target_(target), ram_(ramMonitor) {}

    // bytes (1 to 4; more are read as 4) at address, sign-extended when asked.
    // Throws TargetFailure when target control refuses the read; in
    // RAM-monitor mode a value outside the window reads as 0 and invalidates
    // the result.
    std::uint32_t read(std::uint32_t address, std::uint32_t bytes, bool sign);
    // The low bytes of value, least significant at the lowest address on a
    // little-endian target. Throws TargetFailure on the first refused byte.
    void write(std::uint32_t address, std::uint32_t bytes, std::uint32_t value);
    // Bytes as they lie, for copies; the same failures as read.
    void readBytes(std::uint32_t address, std::span<std::uint8_t> out);
    void writeBytes(std::uint32_t address, std::span<const std::uint8_t> bytes);
    std::uint32_t readPointer(std::uint32_t address) { return read(address, pointerSize(), false); }
    std::uint32_t debugRegister(std::uint32_t number);
    // A 16-bit address in the near-data bank, which is 0 on this family.
    static std::uint32_t widenNear(std::uint32_t address) { return address & 0xFFFFu; }

    std::uint32_t pointerSize() { return target_.pointerSize(); }
    bool bigEndian() { return target_.bigEndian(); }

private:
    EvaluatorTarget& target_;
    RamMonitorCopy& ram_;
};

}  // namespace qel::core::expr
