#pragma once
// Reads and writes the operands of a decoded instruction: registers of the
// selected bank, control registers, single flags, memory locations (one level
// deeper for the prefixed forms), immediates and targets.

#include <cstdint>
#include <optional>

#include "core/asm/operand.h"
#include "simtarget/cpu_state.h"

namespace qel::sim {

class OperandAccess {
public:
    explicit OperandAccess(CpuState& cpu) : cpu_(cpu) {}

    // nullopt for an operand that cannot be read (an invalid mode).
    std::optional<uint32_t> read(const asm_::Operand& operand, OperandSize size) const;
    // False for an operand that cannot be written (an immediate, a target).
    bool write(const asm_::Operand& operand, OperandSize size, uint32_t value);
    // The address a memory operand designates.
    std::optional<uint32_t> effectiveAddress(const asm_::Operand& operand) const;

private:
    CpuState& cpu_;
};

}  // namespace qel::sim
