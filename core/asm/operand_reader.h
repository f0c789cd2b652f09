// Builds operands from their fields, reading their bytes from the cursor.
#pragma once

#include "core/asm/byte_cursor.h"
#include "core/asm/operand_tables.h"

namespace qel::asm_::detail {

// A general operand of a 5-bit addressing mode in a class; `indirect` selects
// the class's indirect twin.
Operand generalOperand(ByteCursor& cursor, int mode, OperandClass cls, bool indirect);

// The 2-bit short destination of group 36 (word or byte form).
Operand shortOperand(ByteCursor& cursor, int mode, bool word, bool indirect);

// A register named by a 3-bit number in one of the numbered classes.
Operand numberedRegister(const tables::NumberedRegisters& table, int number);
Operand registerOperand(Register reg);

// An immediate of `bytes` bytes (read now), printed in `style`.
Operand readImmediate(ByteCursor& cursor, int bytes, NumberStyle style, int digits);
// A signed immediate of `bytes` bytes, printed "#%XH" or "#-%XH".
Operand readSignedImmediate(ByteCursor& cursor, int bytes);
// An immediate whose value is in the opcode (no bytes of its own).
Operand valueImmediate(std::int64_t value, NumberStyle style, int digits = 1);
// A signed displacement on SP of `bytes` bytes.
Operand readStackDisplacement(ByteCursor& cursor, int bytes);
// An unsigned absolute address of `bytes` bytes printed with `digits` digits.
Operand readAbsolute(ByteCursor& cursor, int bytes, int digits);
// A branch or call target.
Operand addressOperand(std::uint32_t target, std::size_t offset = 0, int bytes = 0);
Operand bitNumber(int number);

std::int32_t signExtend(std::uint32_t value, int bytes);

}  // namespace qel::asm_::detail
