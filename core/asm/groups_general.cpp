// Groups 40 to 49: the two-byte opcodes with general addressing modes.
#include "core/asm/decoder_context.h"
#include "core/asm/opcode_tables.h"

namespace qel::asm_::detail {
namespace {

OperandClass lowBySize(int size) { return size ? OperandClass::WordLow : OperandClass::ByteLow; }

bool anyOf(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

// Both operands address registers A0/A1 in a byte operation.
bool byteAddressPair(int size, int s, int d) {
    return size == 0 && isRegisterPair(s) && isRegisterPair(d);
}

}  // namespace

// Two general operands, source before destination in both the stream and the operand list. The
// operation number is the low nibble with its bits reversed, so 0010b is operation 4 and 1100b is
// operation 3.
Verdict decodeGroup40(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    int index = bitField(w, {3, 2, 1, 0});
    const int s = sourceField(w);
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    if (anyOf(index, {7, 14, 15})) {
        c.setFields(index, size, s, d);
        return Verdict::Undefined;
    }
    // Operations 0 and 4 mean two things: with size 1 both operands are long, with size 0 a byte
    // source goes with a long destination. The numbers 16 and 17 keep the second form apart, and
    // the renumbering precedes setFields so that the stored index is the one that picks the
    // mnemonic.
    if (size == 0 && index == 0) index = 16;
    if (size == 0 && index == 4) index = 17;
    c.setFields(index, size, s, d);

    bool undefined;
    OperandClass sourceClass = bySize(size);
    OperandClass destinationClass = bySize(size);
    if (anyOf(index, {0, 4, 8, 12})) {
        undefined = isHighOrNone(s) || isHighOrNone(d);
        sourceClass = destinationClass = OperandClass::Long;
    } else if (index == 2 || index == 3) {
        // The source has the full size and any mode below 20, while the destination uses the low
        // class and may not be mode 16 or 17 either.
        undefined = byteAddressPair(size, s, d) || s >= 20 || isHighOrNone(d);
        destinationClass = lowBySize(size);
    } else if (index == 16 || index == 17) {
        undefined = s >= 20 || isHighOrNone(d);
        sourceClass = OperandClass::Byte;
        destinationClass = OperandClass::Long;
    } else {
        undefined = byteAddressPair(size, s, d) || s >= 20 || d >= 20;
    }
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup40.bySize[size][index];
    c.add(generalOperand(c.cursor, s, sourceClass, c.sourceIndirect()));
    c.add(generalOperand(c.cursor, d, destinationClass, c.destinationIndirect()));
    return Verdict::Defined;
}

// The opcode itself holds a 4-bit number n, which is stored as the source field and turned into
// the first operand without reading a byte for it.
Verdict decodeGroup41(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12});
    const int n = bitField(w, {0, 1, 2, 3});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, n, d);
    const bool undefined = (index == 7 && size == 1) ||
                           (anyOf(index, {0, 2, 4, 5}) && size == 0 && isRegisterPair(d)) ||
                           (index == 7 && isHighOrNone(d)) ||
                           (anyOf(index, {1, 3, 6}) && d >= 20);
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup41.bySize[size][index];
    // Two's complement in four bits: 7 stays 7, 8 becomes -8 and 13 becomes -3.
    const int signedValue = n < 8 ? n : n - 16;
    const bool indirect = c.destinationIndirect();
    if (index == 0 || index == 2 || index == 4) {
        // Shift counts 0-7 mean 1 to 8, 8-15 mean -1 to -8.
        c.add(valueImmediate(n < 8 ? n + 1 : 7 - n, NumberStyle::DecimalH));
        c.add(generalOperand(c.cursor, d, bySize(size), indirect));
    } else if (index == 5) {
        c.add(valueImmediate(signedValue, NumberStyle::SignedHex));
        c.add(generalOperand(c.cursor, d, bySize(size), indirect));
        // Taken before the displacement byte is consumed, so it is the offset of that byte. The
        // destination has to be read by now, since its bytes lie between the opcode and the
        // displacement.
        const std::size_t offset = c.cursor.position();
        // The displacement counts from the byte after the opcode, not from the next instruction.
        // For a two-byte opcode at 1000h the byte FEh is -2 and gives 1002h - 2 = 1000h; unsigned
        // addition wraps, which makes negative values work.
        const std::uint32_t afterOpcode =
            c.opcode.address + static_cast<std::uint32_t>(c.opcode.length);
        const std::int32_t displacement = signExtend(c.cursor.next(), 1);
        c.branchTo(addressOperand(afterOpcode + static_cast<std::uint32_t>(displacement), offset, 1));
    } else {
        c.add(valueImmediate(signedValue, NumberStyle::SignedHex));
        c.add(generalOperand(c.cursor, d, index == 7 ? OperandClass::Long : bySize(size), indirect));
    }
    return Verdict::Defined;
}

// W3, W5, W8 and W4 weigh 1, 2, 4 and 8 in the operation number. Depending on the operation, s is
// a register number, a bit number or the low three bits of a condition, so the values refused for
// it differ from case to case.
Verdict decodeGroup42(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {3, 5, 8, 4});
    const int s = bitField(w, {0, 1, 2});
    const int d = destinationField(w);
    c.setFields(index, 0, s, d);
    const bool undefined = index == 6 || index == 7 || d >= 20 ||
                           (index == 1 && anyOf(s, {2, 3, 6, 7})) ||
                           ((index == 4 || index == 12) && (isHighOrNone(d) || s == 6)) ||
                           (index == 5 && (s == 6 || s == 7)) ||
                           (index == 13 && (d < 4 || d >= 16 || s > 3)) ||
                           ((index == 14 || index == 15) && s == 7);
    if (undefined) return Verdict::Undefined;
    const bool indirect = c.destinationIndirect();
    // Each call moves the cursor, so a case must make it just once, at the point where the
    // operand's bytes are due.
    auto dest = [&](OperandClass cls) { return generalOperand(c.cursor, d, cls, indirect); };
    c.instruction.mnemonic = tables::kGroup42[index];
    switch (index) {
    case 1:
        c.add(numberedRegister(tables::kByteRegisters, s));
        c.add(dest(OperandClass::Byte));
        break;
    case 4:
        c.add(dest(OperandClass::Long));
        c.add(numberedRegister(tables::kControlRegisters, s));
        break;
    case 5:
        c.add(numberedRegister(tables::kWordRegisters, s));
        c.add(dest(OperandClass::Word));
        break;
    case 8: {
        // The condition byte follows the destination's bytes, so the destination is read first
        // although it is listed last. Only the low four bits count: 1Ah selects entry 10. An entry
        // without a mnemonic is noticed after these bytes were consumed, hence the verdict that
        // includes them.
        const Operand destination = dest(OperandClass::Byte);
        const int condition = c.cursor.next() & 0xF;
        c.instruction.mnemonic = tables::kBitMoveByCondition[condition];
        if (c.instruction.mnemonic == Mnemonic::Unknown) return Verdict::UndefinedAfterOperands;
        c.add(bitNumber(s));
        c.add(destination);
        break;
    }
    case 12:
        c.add(numberedRegister(tables::kControlRegisters, s));
        c.add(dest(OperandClass::Long));
        break;
    case 13:
        c.add(dest(OperandClass::Word));
        c.add(numberedRegister(tables::kLongRegisters, s));
        break;
    case 14: case 15:
        // The condition has four bits with W3 as the top one: operation 15 with s = 2 gives entry
        // 10. Entries 7 and 15 are not reached from here, as s = 7 was refused above.
        c.instruction.mnemonic = tables::kStoreByCondition[(index == 15 ? 8 : 0) + s];
        c.add(dest(OperandClass::Word));
        break;
    default:  // 0, 2, 3, 9, 10, 11: bit number, then the byte operand
        c.add(bitNumber(s));
        c.add(dest(OperandClass::Byte));
        break;
    }
    return Verdict::Defined;
}

// The bits that destinationField reads as a mode are the operation number here, so there is no
// general operand and the destination is stored as -1.
Verdict decodeGroup43(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {6, 7, 9, 10, 11});
    const int s = bitField(w, {0, 1, 2});
    c.setFields(index, 0, s, -1);
    const bool undefined = index > 17 || anyOf(index, {1, 5, 12, 13, 14, 15}) ||
                           ((index == 0 || index == 4) && anyOf(s, {4, 5, 6})) ||
                           (index == 8 && s == 6) || (index == 9 && (s == 0 || s == 1)) ||
                           ((index == 16 || index == 17) && s == 7);
    if (undefined) return Verdict::Undefined;
    // These two share the condition table with operation 8 of group 42, but the condition sits in
    // the opcode: operation 17 with s = 1 gives entry 9. They return here and do not use kGroup43.
    if (index >= 16) {
        c.instruction.mnemonic = tables::kBitMoveByCondition[(index == 17 ? 8 : 0) + s];
        c.add(registerOperand(Register::FlagC));
        return Verdict::Defined;
    }
    c.instruction.mnemonic = tables::kGroup43[index];
    switch (index) {
    case 0: case 4: c.add(numberedRegister(tables::kControlRegisters, s)); break;
    case 2: case 6: c.add(numberedRegister(tables::kDmaRegisters, s)); break;
    case 3: case 7: c.add(numberedRegister(tables::kFlags, s)); break;
    case 8:
        c.add(readImmediate(c.cursor, 3, NumberStyle::Hex, 6));
        c.add(numberedRegister(tables::kControlRegisters, s));
        break;
    case 9:
        c.add(readImmediate(c.cursor, 3, NumberStyle::Hex, 6));
        c.add(numberedRegister(tables::kDmaAddressRegisters, s));
        break;
    case 10:
        c.add(readImmediate(c.cursor, 2, NumberStyle::Hex, 4));
        c.add(numberedRegister(tables::kDmaRegisters, s));
        break;
    // Here s is the operand itself, a value from 0 to 7, and no byte is read.
    case 11: c.add(valueImmediate(s, NumberStyle::DecimalH)); break;
    default: break;
    }
    return Verdict::Defined;
}

// W0 weighs 8 in the operation number. All sixteen numbers are accepted, so only the mode can make
// the opcode undefined, with tighter limits for 8 and 9.
Verdict decodeGroup44(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12, 0});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, -1, d);
    const bool undefined = (index == 8 || index == 9) ? isHighOrNone(d) : d >= 20;
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup44.bySize[size][index];
    const bool indirect = c.destinationIndirect();
    // These three have no immediate; the others list one before the destination although it is
    // stored after the destination's bytes.
    if (index == 0 || index == 1 || index == 5) {
        c.add(generalOperand(c.cursor, d, bySize(size), indirect));
        return Verdict::Defined;
    }
    const OperandClass cls = (index == 8 || index == 9) ? lowBySize(size) : bySize(size);
    const Operand destination = generalOperand(c.cursor, d, cls, indirect);
    c.add(sizedImmediate(c.cursor, size));
    // Operation 15 carries two immediates: two bytes in all with size 0, four with size 1.
    if (index == 15) c.add(sizedImmediate(c.cursor, size));
    c.add(destination);
    return Verdict::Defined;
}

// Operations 3, 7 and 11, the accepted numbers with both W4 and W5 set, take R1H as a fixed first
// operand. Operations 8 and 12 pair the general operand with a stack displacement and are the only
// ones that accept modes 2 and 3 with size 0.
Verdict decodeGroup45(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12, 0});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, -1, d);
    const bool undefined = index == 13 || index == 15 ||
                           (index != 8 && index != 12 && size == 0 && isRegisterPair(d));
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup45.bySize[size][index];
    const bool indirect = c.destinationIndirect();
    auto dest = [&] { return generalOperand(c.cursor, d, bySize(size), indirect); };
    switch (index) {
    case 3: case 7: case 11:
        c.add(registerOperand(Register::R1H));
        c.add(dest());
        break;
    case 8:
        c.add(dest());
        c.add(readStackDisplacement(c.cursor, 1));
        break;
    case 12:
        c.add(readStackDisplacement(c.cursor, 1));
        c.add(dest());
        break;
    default:
        c.add(dest());
        break;
    }
    return Verdict::Defined;
}

Verdict decodeGroup46(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 0});
    const int d = destinationField(w);
    const int size = bitField(w, {8});
    c.setFields(index, size, -1, d);
    const bool pairInByte = size == 0 && isRegisterPair(d);
    // Operation 3 is the narrowest: size 1 only, and of the modes from 16 up just 17 is left.
    const bool undefined = index == 6 || index == 7 || (index == 0 && pairInByte) ||
                           (index == 1 && (pairInByte || isHighOrNone(d))) ||
                           (index == 3 && (size == 0 || anyOf(d, {16, 18, 19}) || d >= 20)) ||
                           (anyOf(index, {2, 4, 5}) && d >= 20);
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup46.bySize[size][index];
    switch (index) {
    case 1:
        c.add(generalOperand(c.cursor, d, lowBySize(size), c.destinationIndirect()));
        break;
    case 3:
        c.add(generalOperand(c.cursor, d, OperandClass::Word, c.destinationIndirect()));
        break;
    case 4: case 5:  // jump tables: the prefix 41h makes them indirect
        c.add(generalOperand(c.cursor, d, OperandClass::Word, c.sourceIndirect()));
        break;
    default:
        c.add(generalOperand(c.cursor, d, bySize(size), c.destinationIndirect()));
        break;
    }
    return Verdict::Defined;
}

// The operation number comes from the five bits that sourceField reads as a mode. Operands are
// long except in operation 12, which reads a word and accepts modes 4 to 15 only.
Verdict decodeGroup47(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {4, 5, 12, 13, 14});
    const int d = destinationField(w);
    c.setFields(index, 0, -1, d);
    bool undefined;
    if (index == 14 || index >= 19) undefined = true;
    else if (index == 12) undefined = d < 4 || d > 15;
    else undefined = isHighOrNone(d);
    if (undefined) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup47[index];
    const bool indirect = c.destinationIndirect();
    auto dest = [&] { return generalOperand(c.cursor, d, OperandClass::Long, indirect); };
    switch (index) {
    // Operations 0, 4 and 12 follow the source prefix, the others the destination prefix.
    case 0: case 4:
        c.add(generalOperand(c.cursor, d, OperandClass::Long, c.sourceIndirect()));
        break;
    case 12:
        c.add(generalOperand(c.cursor, d, OperandClass::Word, c.sourceIndirect()));
        break;
    case 8:
        c.add(dest());
        break;
    case 16: case 17:
        c.add(registerOperand(Register::R1H));
        c.add(dest());
        break;
    default: {  // an immediate read after the destination's bytes
        // Held back until the immediate has been read, because the immediate is listed first. The
        // numbers that reach the last branch are 3, 7, 11 and 15, with a four-byte immediate.
        const Operand destination = dest();
        if (anyOf(index, {1, 5, 9, 13}))
            c.add(readImmediate(c.cursor, 1, NumberStyle::Hex, 2));
        else if (anyOf(index, {2, 6, 10, 18}))
            c.add(readSignedImmediate(c.cursor, 1));
        else
            c.add(readImmediate(c.cursor, 4, NumberStyle::Hex, 8));
        c.add(destination);
        break;
    }
    }
    return Verdict::Defined;
}

// The size bit is W4 here instead of W8. The single operand's mode is stored as the destination,
// but its indirection follows the source prefix.
Verdict decodeGroup48(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    const int index = bitField(w, {5, 12, 13, 14});
    const int d = destinationField(w);
    const int size = bitField(w, {4});
    c.setFields(index, size, -1, d);
    if (index == 6 || index >= 10 || d >= 20) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup48.bySize[size][index];
    c.add(generalOperand(c.cursor, d, bySize(size), c.sourceIndirect()));
    return Verdict::Defined;
}

// No general operand: the bits of the destination mode are the operation number, and W4 is the
// size.
Verdict decodeGroup49(DecodeContext& c) {
    const std::uint16_t w = c.opcode.w;
    int index = bitField(w, {6, 7, 9, 10, 11});
    int size = bitField(w, {4});
    // For operation 15, W4 chooses between two instructions and not a size, so it is folded into
    // the number: 15 with W4 set becomes 20. Size is cleared only afterwards, since this test
    // still needs it, and both mnemonics then come from the size 0 row.
    if (index == 15 && size == 1) index = 20;
    if (index == 15 || index == 20) size = 0;
    c.setFields(index, size, -1, -1);
    if (index > 20 || anyOf(index, {3, 7, 8, 9, 11})) return Verdict::Undefined;
    c.instruction.mnemonic = tables::kGroup49.bySize[size][index];
    switch (index) {
    case 0: case 1: case 5:
        c.add(sizedImmediate(c.cursor, size));
        break;
    case 12:
        c.add(readSignedImmediate(c.cursor, size ? 2 : 1));
        c.add(registerOperand(Register::SP));
        break;
    case 13:
        c.add(readImmediate(c.cursor, 4, NumberStyle::Hex, 8));
        break;
    case 15: case 20:
        c.add(readAbsolute(c.cursor, 2, 4));
        c.add(readAbsolute(c.cursor, 3, 6));
        break;
    // Operations 2, 4, 6, 10, 14 and 16 to 19 have no operands, so nothing is read after the
    // opcode.
    default:
        break;
    }
    return Verdict::Defined;
}

}  // namespace qel::asm_::detail
