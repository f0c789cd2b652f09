#include "core/asm/instruction_text.h"

namespace qel::asm_ {

std::string operandText(const Operand&, const LabelLookup&) { return "???"; }

std::string instructionText(const Instruction&, const LabelLookup&) { return "???"; }

}  // namespace qel::asm_
