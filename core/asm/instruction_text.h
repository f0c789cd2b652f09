// The listing text of a decoded instruction: the mnemonic padded to its
// column, then the operands separated by commas; "???" for what has no text.
#pragma once

#include "core/asm/instruction_decoder.h"

#include <functional>
#include <optional>
#include <string>

namespace qel::asm_ {

// Names an address (branch and call targets); nullopt when it has no label.
using LabelLookup = std::function<std::optional<std::string>(std::uint32_t address)>;

// The text of one operand.
std::string operandText(const Operand& operand, const LabelLookup& labels = {});

// The whole instruction text. A truncated instruction has no text (empty).
std::string instructionText(const Instruction& instruction, const LabelLookup& labels = {});

}  // namespace qel::asm_
