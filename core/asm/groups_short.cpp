// Groups 36 to 39: the one-byte opcodes (short moves, branches, the
// address-register and control instructions).
#include "core/asm/decoder_context.h"
#include "core/asm/opcode_tables.h"

namespace qel::asm_::detail {
namespace {

// Two digits for each byte keep the leading zeros in the text: a 2-byte value 1Fh is shown as
// #001FH.
Operand hexImmediate(ByteCursor& cursor, int bytes) {
    return readImmediate(cursor, bytes, NumberStyle::Hex, bytes * 2);
}

// The register list byte of POPM (bit 0 R0 ... bit 7 FB) and of PUSHM (bit 7
// R0 ... bit 0 FB); the operand keeps the POPM order.
Operand registerList(ByteCursor& cursor, bool pushOrder) {
    Operand op = readImmediate(cursor, 1, NumberStyle::Hex, 2);
    op.kind = OperandKind::RegisterList;
    // PUSHM numbers the registers from the other end, so bit n moves to bit 7 - n: C0h (bits 7 and
    // 6, R0 and R1) becomes 03h. Both instructions then share the one bit order that
    // registerListText walks.
    if (pushOrder) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (op.value & (1 << bit)) reversed |= 1 << (7 - bit);
        op.value = reversed;
    }
    return op;
}

// A signed displacement of `bytes` bytes whose target is the displacement's
// own address plus the displacement.
Operand relativeTarget(DecodeContext& c, int bytes) {
    // The position has to be taken before the displacement is read, since the cursor then moves
    // past it and the target would be off by its size. With the instruction at 1000h and its
    // displacement at offset 1, a byte FEh is -2 and gives 1001h - 2 = 0FFFh.
    const std::size_t offset = c.cursor.position();
    const std::uint32_t at = c.instruction.address + static_cast<std::uint32_t>(offset);
    const std::int32_t displacement = signExtend(c.cursor.next(bytes), bytes);
    return addressOperand(at + static_cast<std::uint32_t>(displacement), offset, bytes);
}

Operand absoluteTarget(DecodeContext& c) {
    const std::size_t offset = c.cursor.position();
    return addressOperand(c.cursor.next(3), offset, 3);
}

}  // namespace

Verdict decodeGroup36(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {11, 14, 9, 10});
    const int d = bitField(w, {12, 13});
    const int size = bitField(w, {8});
    const bool word = size == 1;
    const bool indirect = c.destinationIndirect();
    c.setFields(index, size, -1, d);
    c.instruction.mnemonic = tables::kGroup36.bySize[size][index];
    // Calling this consumes the destination's bytes, so the place of the call fixes the byte
    // order. Indexes 5 to 7 do not call it: there d and size join into one number, 2 * d + size,
    // from 0 to 7.
    auto dest = [&] { return shortOperand(c.cursor, d, word, indirect); };
    switch (index) {
    case 0:
        c.add(registerOperand(word ? Register::R0 : Register::R0L));
        c.add(dest());
        break;
    case 1: case 2:
        c.add(dest());
        c.add(registerOperand(word ? Register::R0 : Register::R0L));
        break;
    case 3:
        c.add(dest());
        c.add(registerOperand(word ? Register::A1 : Register::A0));
        break;
    case 4:
        c.add(valueImmediate(0, NumberStyle::Decimal));
        c.add(dest());
        break;
    case 15:
        c.add(dest());
        c.add(registerOperand(word ? Register::R1 : Register::R1L));
        break;
    case 5:
        c.add(bitNumber(2 * d + size));
        c.add(readAbsolute(c.cursor, 2, 4));
        break;
    case 6:
        c.add(valueImmediate(2 * d + size + 1, NumberStyle::Decimal));
        c.add(registerOperand(Register::SP));
        break;
    case 7:
        // The target counts from the opcode byte, after a prefix if there is one, and lies 2 to 9
        // bytes on: d = 1 and size = 1 give the opcode address + 5.
        c.branchTo(addressOperand(c.opcode.address + 2 + static_cast<std::uint32_t>(2 * d + size)));
        break;
    default: {  // 8 to 14: the immediate follows the destination's bytes
        // Read first but added last: the immediate is printed before the destination, and reading
        // in printed order would take the destination's bytes for the value.
        const Operand destination = dest();
        c.add(hexImmediate(c.cursor, word ? 2 : 1));
        c.add(destination);
        break;
    }
    }
    return Verdict::Defined;
}

Verdict decodeGroup37(DecodeContext& c) {
    const int index = bitField(c.opcode.w, {8, 12, 13, 14});
    c.setFields(index, 0, -1, -1);
    c.instruction.mnemonic = tables::kGroup37[index];
    c.branchTo(relativeTarget(c, 1));
    return Verdict::Defined;
}

Verdict decodeGroup38(DecodeContext& c) {
    const int index = bitField(c.opcode.w, {8, 12, 13, 14});
    c.setFields(index, 0, -1, -1);
    c.instruction.mnemonic = tables::kGroup38[index];
    switch (index) {
    case 0: case 1: case 4: case 5:
        // Bit 2 of the index picks 1 or 2 and bit 0 the register: index 5 is 2 with A1.
        c.add(valueImmediate((index & 4) ? 2 : 1, NumberStyle::Decimal));
        c.add(registerOperand((index & 1) ? Register::A1 : Register::A0));
        break;
    case 2: case 3:
        c.add(hexImmediate(c.cursor, 2));
        c.add(registerOperand(index == 3 ? Register::A1 : Register::A0));
        break;
    case 6: case 7:
        c.add(hexImmediate(c.cursor, 3));
        c.add(registerOperand(index == 7 ? Register::A1 : Register::A0));
        break;
    case 8: case 9: case 13:
        c.branchTo(absoluteTarget(c));
        break;
    case 10: case 11:
        c.add(readImmediate(c.cursor, 1, NumberStyle::Decimal, 2));
        break;
    case 12:
        c.add(hexImmediate(c.cursor, 1));
        break;
    default:
        break;
    }
    return Verdict::Defined;
}

Verdict decodeGroup39(DecodeContext& c) {
    const int index = bitField(c.opcode.w, {8, 12, 13, 14});
    c.setFields(index, 0, -1, -1);
    // Returning before any operand byte is read matters, because decode() gives this verdict the
    // length of the prefix and opcode alone.
    if (index >= 12 && index <= 14) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup39[index];
    switch (index) {
    case 0: c.add(registerList(c.cursor, false)); break;
    case 1: c.add(registerList(c.cursor, true)); break;
    case 4: c.add(hexImmediate(c.cursor, 1)); break;
    case 5: c.add(hexImmediate(c.cursor, 2)); break;
    case 6: {
        Operand vector = valueImmediate(c.opcode.b2 >> 2, NumberStyle::Decimal);
        // The number sits in the top six bits of the second opcode byte, which is already
        // consumed, so the operand's offset points one byte back. 80h gives vector 32.
        vector.offset = static_cast<std::uint8_t>(c.cursor.position() - 1);
        c.add(vector);
        break;
    }
    case 8: case 9: c.branchTo(relativeTarget(c, 2)); break;
    default: break;
    }
    return Verdict::Defined;
}

}  // namespace qel::asm_::detail
