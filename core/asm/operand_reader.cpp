/*
 * Turns addressing modes, register numbers and byte counts into filled Operand records. A mode is
 * first resolved to a register column or a memory layout; memory forms and immediates then take
 * their bytes from the shared cursor, while registers and values held in the opcode take none.
 * Since the cursor moves through the instruction, operands must be built in the order in which
 * their bytes lie there. A combination that has no meaning gives an Invalid operand and leaves the
 * cursor where it was.
 */
#include "core/asm/operand_reader.h"

namespace qel::asm_::detail {
namespace {

struct ModeLayout {
    Base base;
    int bytes;  // displacement or address bytes
    bool isSigned;
};

// Modes 0-15: memory operands; 2 and 3 are registers and have no layout here.
constexpr std::array<ModeLayout, 16> kModeLayouts{{
    {Base::A0, 0, false}, {Base::A1, 0, false}, {Base::None, 0, false}, {Base::None, 0, false},
    {Base::A0, 1, false}, {Base::A1, 1, false}, {Base::SB, 1, false},   {Base::FB, 1, true},
    {Base::A0, 2, false}, {Base::A1, 2, false}, {Base::SB, 2, false},   {Base::FB, 2, true},
    {Base::A0, 3, false}, {Base::A1, 3, false}, {Base::None, 3, false}, {Base::None, 2, false},
}};

Operand invalid(int mode) {
    Operand op;
    op.kind = OperandKind::Invalid;
    op.mode = static_cast<std::int8_t>(mode);
    return op;
}

// The offset has to be noted before next() takes the bytes, or it would point behind the operand.
// With bytes 0, as for "[A0]", the operand has no displacement.
Operand memoryOperand(ByteCursor& cursor, Base base, int bytes, bool isSigned, int digits,
                      bool indirect, int mode) {
    Operand op;
    op.kind = OperandKind::Memory;
    op.mode = static_cast<std::int8_t>(mode);
    op.offset = static_cast<std::uint8_t>(cursor.position());
    op.bytes = static_cast<std::uint8_t>(bytes);
    op.memory.base = base;
    op.memory.indirect = indirect;
    op.memory.hasDisplacement = bytes > 0;
    op.memory.signedDisplacement = isSigned;
    const std::uint32_t raw = cursor.next(bytes);
    op.memory.displacement = isSigned ? signExtend(raw, bytes) : static_cast<std::int32_t>(raw);
    op.memory.digits = static_cast<std::uint8_t>(digits);
    return op;
}

}  // namespace

std::int32_t signExtend(std::uint32_t value, int bytes) {
    // Zero bytes would make the shift count -1, and four bytes already fill the result, so both
    // pass through unchanged.
    if (bytes <= 0 || bytes >= 4) return static_cast<std::int32_t>(value);
    const std::uint32_t sign = 1u << (8 * bytes - 1);
    const std::uint32_t mask = (sign << 1) - 1;
    value &= mask;
    // Flipping the sign bit and subtracting it extends the sign. One byte 0xFE: 0xFE ^ 0x80 is
    // 0x7E (126), and 126 - 128 is -2; 0x05 becomes 0x85 (133), and 133 - 128 is 5.
    return static_cast<std::int32_t>((value ^ sign)) - static_cast<std::int32_t>(sign);
}

Operand registerOperand(Register reg) {
    Operand op;
    op.kind = OperandKind::Register;
    op.reg = reg;
    return op;
}

Operand generalOperand(ByteCursor& cursor, int mode, OperandClass cls, bool indirect) {
    // The class number is the row number, so the order of OperandClass and of kClassRegisters must
    // stay the same.
    const auto& columns = tables::kClassRegisters[static_cast<std::size_t>(cls)];
    if (mode == 2 || mode == 3 || (mode >= 16 && mode <= 19)) {
        // Modes 2 and 3 map to columns 0 and 1, modes 16 to 19 to columns 2 to 5. Mode 18 in class
        // Byte is column 4, R0L.
        const OptRegister reg = columns[mode <= 3 ? mode - 2 : mode - 14];
        // A register has no indirect form here, and some classes lack a register for the mode.
        if (indirect || !reg) return invalid(mode);
        Operand op = registerOperand(*reg);
        op.mode = static_cast<std::int8_t>(mode);
        return op;
    }
    // Modes 16 to 19 have already returned, so what passes this test is at most 15 and fits the
    // layout table.
    if (mode < 0 || mode >= 20) return invalid(mode);
    const ModeLayout layout = kModeLayouts[static_cast<std::size_t>(mode)];
    int digits = layout.bytes * 2;
    // The word, byte and long indirect classes print 24-bit displacements on
    // A0 and A1 with eight digits.
    const bool wideClass = cls == OperandClass::Word || cls == OperandClass::Byte ||
                           cls == OperandClass::Long;
    if (indirect && wideClass && (mode == 12 || mode == 13)) digits = 8;
    return memoryOperand(cursor, layout.base, layout.bytes, layout.isSigned, digits, indirect,
                         mode);
}

// Modes 0 to 3 are R0 or R0L, a 16-bit address, SB and FB with one byte. Any value other than 0, 1
// and 2 takes the FB form.
Operand shortOperand(ByteCursor& cursor, int mode, bool word, bool indirect) {
    switch (mode) {
    case 0:
        if (indirect) return invalid(mode);
        {
            Operand op = registerOperand(word ? Register::R0 : Register::R0L);
            op.mode = 0;
            return op;
        }
    case 1:
        // The byte form prints its 16-bit address with at least two digits.
        return memoryOperand(cursor, Base::None, 2, false, (word || indirect) ? 4 : 2, indirect,
                             mode);
    case 2:
        return memoryOperand(cursor, Base::SB, 1, false, 2, indirect, mode);
    default:
        return memoryOperand(cursor, Base::FB, 1, true, 0, indirect, mode);
    }
}

Operand numberedRegister(const tables::NumberedRegisters& table, int number) {
    // The mask keeps the index within the eight entries. A hole, such as number 6 of the word
    // registers, has no addressing mode to report, hence -1.
    const OptRegister reg = table[static_cast<std::size_t>(number & 7)];
    if (!reg) return invalid(-1);
    return registerOperand(*reg);
}

Operand readImmediate(ByteCursor& cursor, int bytes, NumberStyle style, int digits) {
    Operand op;
    op.kind = OperandKind::Immediate;
    op.offset = static_cast<std::uint8_t>(cursor.position());
    op.bytes = static_cast<std::uint8_t>(bytes);
    op.value = cursor.next(bytes);
    op.style = style;
    op.digits = static_cast<std::uint8_t>(digits);
    return op;
}

Operand readSignedImmediate(ByteCursor& cursor, int bytes) {
    Operand op = readImmediate(cursor, bytes, NumberStyle::SignedHex, 1);
    // Replaces the unsigned value just read, keeping offset and byte count: one byte 0xFF changes
    // from 255 to -1.
    op.value = signExtend(static_cast<std::uint32_t>(op.value), bytes);
    return op;
}

// Offset and byte count stay 0, which marks a value without bytes of its own.
Operand valueImmediate(std::int64_t value, NumberStyle style, int digits) {
    Operand op;
    op.kind = OperandKind::Immediate;
    op.value = value;
    op.style = style;
    op.digits = static_cast<std::uint8_t>(digits);
    return op;
}

Operand readStackDisplacement(ByteCursor& cursor, int bytes) {
    return memoryOperand(cursor, Base::SP, bytes, true, 0, false, -1);
}

Operand readAbsolute(ByteCursor& cursor, int bytes, int digits) {
    return memoryOperand(cursor, Base::None, bytes, false, digits, false, -1);
}

Operand addressOperand(std::uint32_t target, std::size_t offset, int bytes) {
    Operand op;
    op.kind = OperandKind::Address;
    // Bits outside kTopAddress are dropped, so a target summed past the top wraps round.
    op.value = target & kTopAddress;
    op.offset = static_cast<std::uint8_t>(offset);
    op.bytes = static_cast<std::uint8_t>(bytes);
    return op;
}

Operand bitNumber(int number) {
    Operand op;
    op.kind = OperandKind::BitNumber;
    op.value = number;
    return op;
}

}  // namespace qel::asm_::detail
