#include "simtarget/instruction_interpreter.h"

namespace qel::sim {

// Built without the core's instruction decoder: nothing can be executed, so
// every run and step stops at once as an undefined instruction.
ExecResult InstructionInterpreter::execute(TargetMemory& memory, RegisterFile& registers) {
    (void)memory;
    (void)registers;
    return ExecResult::Undefined;
}

}  // namespace qel::sim
