// Groups 50 to 53: the three-byte opcodes behind the escape byte 01h.
#include "core/asm/decoder_context.h"
#include "core/asm/opcode_tables.h"

namespace qel::asm_::detail {

// W3 is the lowest bit of the operation number, so the low nibble is read reversed: 1011b gives 1
// + 4 + 8 = 13. Operations 13 and 14 take a byte source and a word destination whatever the size
// bit says.
Verdict decodeGroup50(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {3, 2, 1, 0});
    const int s = sourceField(w);
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, s, d);
    bool undefined;
    switch (index) {
    case 7: case 8: case 10: case 12: case 15: undefined = true; break;
    case 13: case 14: undefined = isRegisterPair(s); break;
    default:
        undefined = (size == 0 && isRegisterPair(s) && isRegisterPair(d)) || s >= 20 || d >= 20;
        break;
    }
    // Leaving before any operand is read keeps the cursor right after the opcode, as
    // Verdict::Undefined requires; the fields set above stay filled in.
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup50.bySize[size][index];
    const bool extend = index == 13 || index == 14;
    // Both calls draw on one cursor, so the source must be read before the destination.
    c.add(generalOperand(c.cursor, s, extend ? OperandClass::Byte : bySize(size),
                         c.sourceIndirect()));
    c.add(generalOperand(c.cursor, d, extend ? OperandClass::Word : bySize(size),
                         c.destinationIndirect()));
    return Verdict::Defined;
}

// W4 weighs 8 in the operation number and turns the transfer round: 4 and 5 list a DMA register
// last, 12 and 13 list it first. Register numbers 0 and 1 are refused for the DMA address table,
// here as in group 43.
Verdict decodeGroup51(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {3, 5, 8, 4});
    const int s = bitField(w, {0, 1, 2});
    const int d = destinationField(w);
    c.setFields(index, 0, s, d);
    const bool undefined = index == 6 || index == 7 || index == 8 || index == 14 ||
                           index == 15 || ((index == 4 || index == 12) && (s == 0 || s == 1)) ||
                           d >= 20;
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup51[index];
    const bool indirect = c.destinationIndirect();
    switch (index) {
    case 4:
        c.add(generalOperand(c.cursor, d, OperandClass::Long, indirect));
        c.add(numberedRegister(tables::kDmaAddressRegisters, s));
        break;
    case 5:
        c.add(generalOperand(c.cursor, d, OperandClass::Word, false));
        c.add(numberedRegister(tables::kDmaRegisters, s));
        break;
    case 12:
        c.add(numberedRegister(tables::kDmaAddressRegisters, s));
        c.add(generalOperand(c.cursor, d, OperandClass::Long, false));
        break;
    case 13:
        c.add(numberedRegister(tables::kDmaRegisters, s));
        c.add(generalOperand(c.cursor, d, OperandClass::Word, indirect));
        break;
    default:  // 0-3, 9-11: bit number, then the byte operand
        c.add(bitNumber(s));
        c.add(generalOperand(c.cursor, d, OperandClass::Byte, indirect));
        break;
    }
    return Verdict::Defined;
}

// The one mode field is the destination, except in operations 8 and 9, where it is the source and
// R2R0 is the fixed second operand. The role that is absent is stored as -1.
Verdict decodeGroup52(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12, 0});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    const bool multiply = index == 8 || index == 9;
    // The long multiplications read the field as their source.
    c.setFields(index, size, multiply ? d : -1, multiply ? -1 : d);
    if (index == 7 || index >= 12 || (!multiply && d >= 20)) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup52.bySize[size][index];
    if (multiply) {
        c.add(generalOperand(c.cursor, d, OperandClass::Long, c.sourceIndirect()));
        c.add(registerOperand(Register::R2R0));
        return Verdict::Defined;
    }
    // The destination's bytes come before the immediate in the stream, but the immediate is listed
    // first, so the operand is read now and added later.
    const Operand destination = generalOperand(c.cursor, d, bySize(size), c.destinationIndirect());
    c.add(sizedImmediate(c.cursor, size));
    // Operation 3 has two immediates; with size 1 they take four bytes.
    if (index == 3) c.add(sizedImmediate(c.cursor, size));
    c.add(destination);
    return Verdict::Defined;
}

// W12 weighs 4 and swaps the operands: 0 to 3 list the general operand before R0L, 4 to 7 after
// it. Operations 8 to 10 have a single long operand. The size bit is stored but affects neither
// mnemonic nor operands.
Verdict decodeGroup53(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12, 0});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, -1, d);
    if (index >= 11 || d >= 20) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup53[index];
    const bool indirect = c.destinationIndirect();
    if (index <= 3) {
        c.add(generalOperand(c.cursor, d, OperandClass::ByteNoAddress, indirect));
        c.add(registerOperand(Register::R0L));
    } else if (index <= 7) {
        c.add(registerOperand(Register::R0L));
        c.add(generalOperand(c.cursor, d, OperandClass::ByteNoAddress, indirect));
    } else {
        c.add(generalOperand(c.cursor, d, OperandClass::Long, indirect));
    }
    return Verdict::Defined;
}

}  // namespace qel::asm_::detail
