#pragma once
// The interpreter's one decode step: the instruction at an address, decoded
// by the core's structured instruction decoder from the bytes in memory.

#include <cstdint>

#include "core/asm/instruction_decoder.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

asm_::Instruction fetchInstruction(const TargetMemory& memory, uint32_t address);

}  // namespace qel::sim
