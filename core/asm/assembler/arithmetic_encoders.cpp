// Arithmetic: ADD, CMP, SUB, the extended and prefixed two-operand forms,
// multiply and exchange, divide, the one-operand group, INC, DEC and EXTS.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

namespace qel::asm_::line {
namespace {

using namespace cls;

// Compared with the destination before the isGeneral test, so that the stack pointer gets its own
// templates.
constexpr std::int32_t kStackPointer = kControl + 1;


// Encodes an immediate added to the stack pointer. The caller has already turned a blank format
// into G. G appends a signed word, S a signed byte, and Q packs the value into the opcode. CMP and
// SUB share the caller but are refused here.
AsmStatus addToStackPointer(Encoding& e, const AsmOperand& a, char format) {
    if (!e.is(op::kADD)) return err::kOperandType;
    if (a.cls != kImmediate) return err::kInvalidOperand;
    switch (format) {
    case 'G':
        e.asm_emit_word(e.at(15) | 0x10);
        return e.asm_emit_value(a.value, 'W', Range::Signed);
    case 'S':
        e.asm_emit_word(e.at(17));
        return e.asm_emit_value(a.value, 'B', Range::Signed);
    case 'Q': {
        if (e.size != 'L' || a.value < 1 || a.value > 8) return err::kOutOfRange;
        // The stored field is the value less one, split around the opcode's middle bits: its
        // lowest bit goes to bit 0 and the upper two to bits 4 and 5. For 6 the field is 5 (binary
        // 101), which gives 0x01 and 0x20, so 0x21 is merged into the template.
        const std::int32_t field = a.value - 1;
        e.asm_emit_word(e.at(16) | (field & 1) | ((field >> 1) & 3) << 4);
        return err::kOk;
    }
    default: return err::kFormat;
    }
}

// Byte operations that refuse A0 and A1 on either side.
bool refusesAddressRegisterBytes(const Encoding& e) {
    return e.is(op::kDADC) || e.is(op::kDADD) || e.is(op::kDSBB) || e.is(op::kDSUB);
}

}  // namespace

// Settles the destination first, then the source: stack pointer, immediate, or two general
// operands. Each path picks its own template index, so the indexes used here must match the order
// of the operation's table row. Operand checks come before indirectPrefix and the opcode, and
// displacements and immediates follow the opcode.
AsmStatus encodeAddCompareSubtract(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    const char format = e.format == ' ' ? 'G' : e.format;
    const bool longSize = e.size == 'L';
    if (b->cls == kStackPointer) return addToStackPointer(e, *a, format);
    if (!isGeneral(b->cls)) return err::kInvalidOperand;

    if (a->cls == kImmediate) {
        switch (format) {
        case 'G': {
            if (!sizeFits(e.size, *b)) return err::kOperandSize;
            if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
            e.asm_emit_word(e.at(longSize ? 9 : 6) | e.wordBit16() | destinationField(b->cls));
            if (AsmStatus s = e.asm_emit_disp(*b)) return s;
            // The immediate comes after the destination's displacement. Swapping these two steps
            // would change the instruction's byte order.
            return e.asm_emit_value(a->value, e.size, Range::Either);
        }
        case 'Q': {
            const OpcodeTemplate t = e.at(longSize ? 10 : 7);
            // A row without a quick form holds kNoForm, which must be caught before opcode bits
            // are merged into it. A value outside the quick range is also a format error; it does
            // not fall back to G.
            if (t == kNoForm || !inQuickRange(a->value, e.size)) return err::kFormat;
            if (!sizeFits(e.size, *b)) return err::kOperandSize;
            if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
            // The value travels inside the opcode here, so only the displacement follows.
            e.asm_emit_quick(a->value, t | e.wordBit16() | destinationField(b->cls));
            return e.asm_emit_disp(*b);
        }
        case 'S': {
            if (longSize) {
                const OpcodeTemplate t = e.at(11);
                // The long short form takes just the values 1 and 2 and an address register. The
                // opcode holds both: A1 sets bit 0 and the value 2 sets 0x20, so adding 2 to A1
                // merges 0x21 and nothing is emitted after the word.
                if (t == kNoForm || !isAddressRegister(b->cls) || (a->value != 1 && a->value != 2))
                    return err::kFormat;
                if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
                e.asm_emit_word(t | (b->cls == kRegA1 ? 1 : 0) | (a->value == 2 ? 0x20 : 0));
                return err::kOk;
            }
            if (!isShortCapable(b->cls)) return err::kFormat;
            if (!sizeFits(e.size, *b)) return err::kOperandSize;
            if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
            // Short opcodes take their size bit from wordBit8 and their operand from shortField,
            // where the general forms use wordBit16 and destinationField.
            e.asm_emit_word(e.at(8) | e.wordBit8() | shortField(b->cls));
            if (AsmStatus s = e.asm_emit_disp(*b)) return s;
            return e.asm_emit_value(a->value, e.size, Range::Either);
        }
        default: return err::kFormat;
        }
    }
    if (!isGeneral(a->cls)) return err::kInvalidOperand;
    if (format == 'Q') return err::kFormat;
    if (format != 'G' && format != 'S') return err::kFormat;
    // CMP has a short form with R0 as the implied destination, so only the source is encoded. A
    // source whose short code is 0, or a long compare, goes on to the general encoding below
    // instead of failing.
    if (format == 'S' && e.is(op::kCMP) && !longSize && isR0(b->cls) && shortCode(a->cls) != 0) {
        if (!sizeFits(e.size, *a, b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
        e.asm_emit_word(e.at(2) | e.wordBit8() | shortField(a->cls));
        return e.asm_emit_disp(*a);
    }
    // Two general operands have no short form of their own: format S takes
    // the general encoding.
    if (!sizeFits(e.size, *a, b)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    // Source and destination have separate fields in one word. Their displacements follow in the
    // same order, source first.
    e.asm_emit_word(e.at(longSize ? 3 : 0) | e.wordBit16() | sourceField(a->cls) | destinationField(b->cls));
    if (AsmStatus s = e.asm_emit_disp(*a)) return s;
    return e.asm_emit_disp(*b);
}

AsmStatus encodeExtendedAdd(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    if (!isGeneral(b->cls)) return err::kOperandType;
    if (a->cls == kImmediate) {
        if (isDataRegister(b->cls)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
        e.asm_emit_word(e.at(1) | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*b)) return s;
        return e.asm_emit_value(a->value, 'B', Range::Signed);
    }
    if (!isGeneral(a->cls)) return err::kOperandType;
    // Operations that exist only with an immediate have no template 0, and are refused before any
    // output.
    if (e.at(0) == kNoForm) return err::kOperandType;
    if (!sizeFits('B', *a) || !sizeFits('L', *b)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    e.asm_emit_word(e.at(0) | sourceField(a->cls) | destinationField(b->cls));
    if (AsmStatus s = e.asm_emit_disp(*a)) return s;
    return e.asm_emit_disp(*b);
}

// Handles operations whose opcode is a leading byte, template 0, followed by a word: template 1
// for a general source, template 2 for an immediate. CLIP is the one operation here with three
// operands, two immediate bounds and then the destination.
AsmStatus encodePrefixedTwoOperand(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    AsmOperand* upper = nullptr;
    const bool clip = e.is(op::kCLIP);
    if (clip) {
        AsmOperand* destination = nullptr;
        if (AsmStatus s = e.operands({&a, &upper, &destination})) return s;
        if (a->cls != kImmediate || upper->cls != kImmediate) return err::kInvalidOperand;
        b = destination;
    } else if (AsmStatus s = e.operands({&a, &b})) {
        return s;
    }
    if (!isGeneral(b->cls)) return err::kInvalidOperand;
    const bool byteSize = e.size == 'B';

    if (a->cls == kImmediate) {
        if (e.is(op::kEXTZ)) return err::kOperandType;
        // MAX and MIN are not part of this test, so their immediate form is left to sizeFits. With
        // a general source they refuse A0 and A1 for bytes further down.
        if (byteSize && isAddressRegister(b->cls) && (clip || refusesAddressRegisterBytes(e)))
            return err::kOperandSize;
        if (!sizeFits(e.size, *b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
        e.asm_emit_byte(static_cast<std::uint8_t>(e.at(0)));
        e.asm_emit_word(e.at(2) | e.wordBit16() | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*b)) return s;
        if (AsmStatus s = e.asm_emit_value(a->value, e.size, Range::Either)) return s;
        // The second bound of CLIP follows the first at the same size, so a word CLIP ends in four
        // bytes of immediates.
        if (clip) return e.asm_emit_value(upper->value, e.size, Range::Either);
        return err::kOk;
    }
    if (!isGeneral(a->cls)) return err::kInvalidOperand;
    const bool minMax = e.is(op::kMAX) || e.is(op::kMIN);
    if (byteSize && (refusesAddressRegisterBytes(e) || minMax) &&
        (isAddressRegister(a->cls) || isAddressRegister(b->cls)))
        return err::kOperandSize;
    // EXTZ widens a byte to a word, so each side is checked at its own size instead of both at
    // e.size.
    if (e.is(op::kEXTZ)) {
        if (!sizeFits('B', *a) || !sizeFits('W', *b)) return err::kOperandSize;
        if (isAddressRegister(a->cls)) return err::kInvalidOperand;
    } else if (!sizeFits(e.size, *a, b)) {
        return err::kOperandSize;
    }
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    e.asm_emit_byte(static_cast<std::uint8_t>(e.at(0)));
    e.asm_emit_word(e.at(1) | e.wordBit16() | sourceField(a->cls) | destinationField(b->cls));
    if (AsmStatus s = e.asm_emit_disp(*a)) return s;
    return e.asm_emit_disp(*b);
}

// Multiplication and exchange share the general template but differ in how the source is encoded.
// Immediates use template 1, and the long multiply uses templates 2 and 3 with a fixed
// destination.
AsmStatus encodeMultiplyExchange(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    const bool multiply = e.is(op::kMUL) || e.is(op::kMULU);
    const bool exchange = e.is(op::kXCHG);
    // A bad destination is let through here when the source is immediate, so that a long or
    // exchange immediate is reported as a wrong operand type before the destination is looked at.
    if (!isGeneral(b->cls) && a->cls != kImmediate) return err::kInvalidOperand;
    // The product of a byte multiply lands in R0 or R1, of a word one in R2R0 or R3R1.
    auto refusesDestination = [&] {
        if (!multiply) return false;
        if (e.size == 'B') return b->cls == kRegR0H || b->cls == kRegR1H;
        if (e.size == 'W') return b->cls == kRegR2 || b->cls == kRegR3;
        return false;
    };

    if (a->cls == kImmediate) {
        if (e.size == 'L' || exchange) return err::kOperandType;
        if (!isGeneral(b->cls)) return err::kInvalidOperand;
        if (refusesDestination()) return err::kInvalidOperand;
        if (!sizeFits(e.size, *b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
        e.asm_emit_word(e.at(1) | e.wordBit16() | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*b)) return s;
        return e.asm_emit_value(a->value, e.size, Range::Either);
    }
    if (!isGeneral(a->cls)) return err::kInvalidOperand;
    if (e.size == 'L') {
        // The long product goes to R2R0 and nowhere else. The opcode therefore has no room for a
        // destination, and the source takes the destination field instead.
        if (isDataRegister(a->cls) || b->cls != kRegR2R0) return err::kOperandType;
        if (AsmStatus s = e.indirectPrefix(a, nullptr)) return s;
        e.asm_emit_byte(static_cast<std::uint8_t>(e.at(2)));
        e.asm_emit_word(e.at(3) | destinationField(a->cls));
        return e.asm_emit_disp(*a);
    }
    if (!sizeFits(e.size, *a, b)) return err::kOperandSize;
    if (refusesDestination()) return err::kInvalidOperand;
    std::int32_t opcode = e.at(0) | e.wordBit16() | destinationField(b->cls);
    if (exchange) {
        // XCHG needs a register as its first operand and stores it as a small code, not as a
        // source field. Byte and word registers share codes, and the size bit tells them apart: 4
        // is R0H for bytes and R2 for words. A memory operand in first place is refused.
        std::int32_t registerCode = 0;
        switch (a->cls) {
        case kRegR0L: case kRegR0: registerCode = 0; break;
        case kRegR1L: case kRegR1: registerCode = 1; break;
        case kRegA0: registerCode = 2; break;
        case kRegA1: registerCode = 3; break;
        case kRegR0H: case kRegR2: registerCode = 4; break;
        case kRegR1H: case kRegR3: registerCode = 5; break;
        default: return err::kInvalidOperand;
        }
        if (isAddressRegister(a->cls) && e.size != 'W') return err::kOperandSize;
        opcode |= registerCode;
    } else {
        opcode |= sourceField(a->cls);
    }
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    e.asm_emit_word(opcode);
    if (AsmStatus s = e.asm_emit_disp(*a)) return s;
    return e.asm_emit_disp(*b);
}

// Encodes the divisor, the only operand written. The long form is tested first, so the immediate
// branch handles the smaller sizes only.
AsmStatus encodeDivide(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if (e.size == 'L') {
        if (!isGeneral(a->cls) || isDataRegister(a->cls)) return err::kOperandType;
        if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
        e.asm_emit_byte(static_cast<std::uint8_t>(e.at(2)));
        e.asm_emit_word(e.at(3) | destinationField(a->cls));
        return e.asm_emit_disp(*a);
    }
    if (a->cls == kImmediate) {
        // The immediate form marks a word with 0x10 instead of the bit from wordBit16.
        e.asm_emit_word(e.at(1) | (e.size == 'W' ? 0x10 : 0));
        return e.asm_emit_value(a->value, e.size, Range::Either);
    }
    if (!isGeneral(a->cls)) return err::kOperandType;
    if (!sizeFits(e.size, *a)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
    e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(a->cls));
    return e.asm_emit_disp(*a);
}

// Serves several groups through one template, so the flags below decide the size bit, the
// registers refused and the side on which an indirect operand is announced.
AsmStatus encodeOneOperand(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if ((e.is(op::kNOT) || e.is(op::kPOP)) && e.format != ' ') return err::kFormat;
    if (!isGeneral(a->cls)) return err::kOperandType;
    // The index instructions are recognised by their row not allowing indirect operands, with
    // BITINDEX excluded by name. A new row without that permission would be encoded as an index
    // instruction.
    const bool index = !e.row.indirectAllowed && !e.is(op::kBITINDEX);
    const bool mulex = e.is(op::kMULEX);
    // MULEX works on words whatever size was parsed, and its opcode gets no size bit.
    const char size = mulex ? 'W' : e.size;
    if (!sizeFits(size, *a)) return err::kOperandSize;
    std::int32_t opcode = e.at(0) | destinationField(a->cls);
    if (mulex) {
        if (a->cls == kRegR0 || a->cls == kRegR1 || a->cls == kRegR2) return err::kOperandType;
    } else if (index) {
        opcode |= size == 'W' ? 0x10 : 0;
    } else {
        // The byte refusal of A0 and A1 applies only to rows that allow indirect operands, so
        // BITINDEX passes it if its row does not.
        if (e.row.indirectAllowed && size == 'B' && isAddressRegister(a->cls)) return err::kOperandSize;
        opcode |= e.wordBit16();
    }
    // The index instructions and BITINDEX take their operand as a source.
    const bool asSource = index || e.is(op::kBITINDEX);
    if (AsmStatus s = asSource ? e.indirectPrefix(a, nullptr) : e.indirectPrefix(nullptr, a)) return s;
    e.asm_emit_word(opcode);
    return e.asm_emit_disp(*a);
}

// A0 and A1 are refused for bytes by a test of their own, in addition to sizeFits.
AsmStatus encodeIncrement(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if (!isGeneral(a->cls)) return err::kOperandType;
    if (!sizeFits(e.size, *a)) return err::kOperandSize;
    if (e.size == 'B' && isAddressRegister(a->cls)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
    e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(a->cls));
    return e.asm_emit_disp(*a);
}

// Reads the operands one at a time because EXTS takes one or two, and a comma after the first
// decides which. The first is still used after the second is read, so e.operand() must not reuse
// its storage.
AsmStatus encodeSignExtend(Encoding& e) {
    AsmOperand& a = e.operand();
    if (a.error) return a.error;
    if (e.scanner.token() == tok::kComma) {
        AsmOperand& b = e.operand();
        if (b.error) return b.error;
        if (AsmStatus s = e.end()) return s;
        if (e.size == 'W') return err::kFormat;
        if (!isGeneral(a.cls) || !isGeneral(b.cls)) return err::kInvalidOperand;
        // The source is checked at the instruction's size and the destination as a word, since
        // this form extends into a separate operand.
        if (!sizeFits(e.size, a) || !sizeFits('W', b)) return err::kOperandSize;
        if (isAddressRegister(a.cls)) return err::kInvalidOperand;
        if (AsmStatus s = e.indirectPrefix(&a, &b)) return s;
        e.asm_emit_byte(static_cast<std::uint8_t>(e.at(1)));
        e.asm_emit_word(e.at(2) | sourceField(a.cls) | destinationField(b.cls));
        if (AsmStatus s = e.asm_emit_disp(a)) return s;
        return e.asm_emit_disp(b);
    }
    if (AsmStatus s = e.end()) return s;
    if (!isGeneral(a.cls)) return err::kOperandType;
    if (!sizeFits(e.size, a)) return err::kOperandSize;
    // The single operand is extended in place, so it must be a lower half: R0L grows into R0, and
    // R0 into R2R0. The registers refused here are upper halves with nothing above them to fill.
    if (a.cls == kRegR0H || a.cls == kRegR1H || a.cls == kRegR2 || a.cls == kRegR3)
        return err::kInvalidOperand;
    if (e.size == 'B' && isAddressRegister(a.cls)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, &a)) return s;
    e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(a.cls));
    return e.asm_emit_disp(a);
}

}  // namespace qel::asm_::line
