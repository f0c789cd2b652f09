#include "simtarget/instruction_interpreter.h"

namespace qel::sim {

// Decoding rests on the core's structured instruction decoder; until it is
// available every instruction stops the target as undefined.
ExecResult InstructionInterpreter::execute(TargetMemory& memory, RegisterFile& registers) {
    (void)memory;
    (void)registers;
    return ExecResult::Undefined;
}

}  // namespace qel::sim
