#pragma once
// Executes one instruction at the program counter against memory and
// registers.

#include <cstdint>

#include "simtarget/register_file.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

enum class ExecResult {
    Executed,          // the program counter moved on
    BreakInstruction,  // BRK: the program counter stays on it
    Undefined,         // the bytes are no instruction; the program counter stays
    Unsupported,       // an instruction outside the executed subset; it stays
};

class InstructionInterpreter {
public:
    ExecResult execute(TargetMemory& memory, RegisterFile& registers);
};

}  // namespace qel::sim
