#pragma once
// Executes one instruction at the program counter against memory and
// registers.

#include <cstdint>

#include "simtarget/bus_log.h"
#include "simtarget/register_file.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

enum class ExecResult {
    Executed,          // the program counter moved on
    BreakInstruction,  // BRK: the program counter stays on it
    Undefined,         // the bytes are no instruction; the program counter stays
    Unsupported,       // an instruction outside the executed subset; it stays
    Protected,         // an access the protection forbids; the program counter stays
};

class InstructionInterpreter {
public:
    // With a log, the instruction's bytes and accesses are recorded in it
    // and its permit is asked first.
    ExecResult execute(TargetMemory& memory, RegisterFile& registers, BusLog* log = nullptr);
};

}  // namespace qel::sim
