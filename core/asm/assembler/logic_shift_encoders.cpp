// Logic (AND, OR, TST) and the shifts and rotations.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

namespace qel::asm_::line {
namespace {

using namespace cls;

// Format S needs a short destination; one written without a width is
// narrowed to the short form of its base, and its value must then fit.
bool narrowToShort(AsmOperand& op) {
    // A width the programmer wrote is kept, so such an operand is never narrowed.
    if (op.width != 0) return false;
    switch (op.cls) {
    case kAbs24: op.cls = kAbs16; return true;
    case kDsp16SB: op.cls = kDsp8SB; return true;
    case kDsp16FB: op.cls = kDsp8FB; return true;
    default: return false;
    }
}

// The 4-bit count field: 1..8 as 0..7, -1..-8 as 8..15.
std::int32_t countField(std::int32_t count) { return count > 0 ? count - 1 : 8 + (-count - 1); }

}  // namespace

// Templates 0 and 1 serve two general operands, 2 and 3 an immediate source in the long and the
// short form. The class bits are split over the opcode: a class of 0x12 becomes 0x1020 as source
// and 0x280 as destination.
AsmStatus encodeLogic(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    if (!isGeneral(b->cls)) return err::kInvalidOperand;
    if (a->cls == kImmediate) {
        if (!sizeFits(e.size, *b)) return err::kOperandSize;
        bool shortForm = false;
        // Without a format letter the short form is taken whenever the destination allows it as
        // written; S insists on it and may narrow the operand, and G forces the long form.
        switch (e.format) {
        case 'S':
            if (!isShortCapable(b->cls) && !narrowToShort(*b)) return err::kFormat;
            shortForm = true;
            break;
        case ' ': shortForm = isShortCapable(b->cls); break;
        case 'G': break;
        default: return err::kFormat;
        }
        // Narrowing must be finished by now, because the prefix, opcode and displacement all
        // follow the operand's final class.
        if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
        if (shortForm) e.asm_emit_word(e.at(3) | e.wordBit8() | shortField(b->cls));
        else e.asm_emit_word(e.at(2) | e.wordBit16() | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*b)) return s;
        return e.asm_emit_value(a->value, e.size, Range::Either);
    }
    if (!isGeneral(a->cls)) return err::kInvalidOperand;
    if (e.format == 'S') return err::kFormat;
    if (!sizeFits(e.size, *a, b)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    // Where the row has this extra byte, it stands between the indirect prefix and the opcode
    // word.
    if (e.at(1) != kNoForm) e.asm_emit_byte(static_cast<std::uint8_t>(e.at(1)));
    e.asm_emit_word(e.at(0) | e.wordBit16() | sourceField(a->cls) | destinationField(b->cls));
    if (AsmStatus s = e.asm_emit_disp(*a)) return s;
    return e.asm_emit_disp(*b);
}

AsmStatus encodeShiftRotate(Encoding& e) {
    AsmOperand* count = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&count, &b})) return s;
    // An indirect R1H does not count as the shift count.
    const bool byRegister = count->cls == kRegR1H && !count->indirect;
    if (!byRegister && count->cls != kImmediate) return err::kOperandType;
    const std::int32_t limit = e.size == 'L' ? 16 : 8;
    // Zero is refused because the count field has no code for it: its values start at a shift of
    // one in either direction.
    if (!byRegister && (count->value == 0 || count->value < -limit || count->value > limit))
        return err::kOutOfRange;
    if (!isGeneral(b->cls)) return err::kOperandType;

    if (e.size == 'L') {
        if (isDataRegister(b->cls)) return err::kOperandType;
        // The L forms carry no count in the opcode. An immediate count follows the displacement as
        // a byte of its own, so -3 is emitted as 0xFD.
        const OpcodeTemplate t = e.at(byRegister ? 1 : 3);
        if (t == kNoForm) return err::kFormat;
        if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
        e.asm_emit_word(t | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*b)) return s;
        if (!byRegister) e.asm_emit_byte(static_cast<std::uint8_t>(count->value & 0xFF));
        return err::kOk;
    }
    if (!sizeFits(e.size, *b)) return err::kOperandSize;
    // With the count in R1H, shifting R1H would change its own count; R1 is refused along with it.
    if (byRegister && (b->cls == kRegR1 || b->cls == kRegR1H)) return err::kInvalidOperand;
    if (e.size == 'B' && isAddressRegister(b->cls)) return err::kInvalidOperand;
    if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
    // An immediate count sits in the low four bits instead: 3 is stored as 2, and -3 as 10.
    if (byRegister) e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(b->cls));
    else e.asm_emit_word(e.at(2) | e.wordBit16() | countField(count->value) | destinationField(b->cls));
    return e.asm_emit_disp(*b);
}

AsmStatus encodeShiftNoCarry(Encoding& e) {
    AsmOperand* count = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&count, &b})) return s;
    if (count->cls != kImmediate || !isGeneral(b->cls)) return err::kOperandType;
    if (isDataRegister(b->cls)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, b)) return s;
    e.asm_emit_word(e.at(0) | destinationField(b->cls));
    if (AsmStatus s = e.asm_emit_disp(*b)) return s;
    // The count is a separate byte here, checked only by asm_emit_value, and it comes after the
    // destination's displacement.
    return e.asm_emit_value(count->value, 'B', Range::Either);
}

}  // namespace qel::asm_::line
