// Data transfer: MOV, PUSH, PUSHA, MOVA, the store-on-condition and
// store-zero instructions and the nibble moves.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

namespace qel::asm_::line {
namespace {

using namespace cls;

// R1H is left out, so moveShort offers no short load into it.
bool isR1(std::int32_t c) { return c == kRegR1L || c == kRegR1; }

// The memory forms that have a displacement or an address.
bool isDisplacementForm(std::int32_t c) {
    // Registers and immediates fall outside this list, which is how PUSHA and MOVA refuse operands
    // without an address to take.
    switch (c) {
    case kDsp8A0: case kDsp8A1: case kDsp16A0: case kDsp16A1: case kDsp24A0: case kDsp24A1:
    case kDsp8SB: case kDsp16SB: case kDsp8FB: case kDsp16FB: case kAbs16: case kAbs24:
        return true;
    default: return false;
    }
}

AsmStatus emitStackDisplacement(Encoding& e, const AsmOperand& sp) {
    return e.asm_emit_value(sp.value, 'B', Range::Signed);
}

// lOffset is 0 for B and W and 5 for L, which moves the template index to the L forms: the general
// form is 10 or 15, Q is 13 or 18, S into an address register 12 or 17, and Z 14 or 19. An index
// past the row's end gives kNoForm.
AsmStatus moveImmediate(Encoding& e, const AsmOperand& a, const AsmOperand& b, std::size_t lOffset) {
    if (!isGeneral(b.cls)) return err::kInvalidOperand;
    const bool addressRegister = isAddressRegister(b.cls);
    switch (e.format) {
    case ' ':
    case 'G': {
        if (!sizeFits(e.size, b)) return err::kOperandSize;
        const OpcodeTemplate t = e.at(10 + lOffset);
        // The prefix goes out first, so the form and size are settled before it. If a later value
        // does not fit, the bytes already in the buffer do no harm, since make returns before
        // writing them.
        if (AsmStatus s = e.indirectPrefix(nullptr, &b)) return s;
        e.asm_emit_word(t | e.wordBit16() | destinationField(b.cls));
        if (AsmStatus s = e.asm_emit_disp(b)) return s;
        return e.asm_emit_value(a.value, e.size, Range::Either);
    }
    case 'Q': {
        const OpcodeTemplate t = e.at(13 + lOffset);
        // The unsigned spelling of a small negative is accepted too: for B, 0xFD passes as -3.
        if (t == kNoForm || !inQuickRange(a.value, e.size)) return err::kFormat;
        if (!sizeFits(e.size, b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, &b)) return s;
        // The value travels in the opcode's low nibble, -3 as 0xD, so no immediate bytes follow
        // the displacement.
        e.asm_emit_quick(a.value, t | e.wordBit16() | destinationField(b.cls));
        return e.asm_emit_disp(b);
    }
    case 'S': {
        // A0 and A1 have an S form of their own, in which bit 0 of the opcode picks the register.
        // It has no byte size.
        if (addressRegister) {
            if (e.size == 'B') return err::kFormat;
            if (AsmStatus s = e.indirectPrefix(nullptr, &b)) return s;
            e.asm_emit_word(e.at(12 + lOffset) | (b.cls == kRegA1 ? 1 : 0));
            return e.asm_emit_value(a.value, e.size == 'W' ? 'W' : 'A', Range::Either);
        }
        if (e.size == 'L') return err::kOperandType;
        if (!isShortCapable(b.cls)) return err::kFormat;
        if (!sizeFits(e.size, b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, &b)) return s;
        // In the short templates the W bit is bit 0, hence wordBit8 rather than wordBit16.
        e.asm_emit_word(e.at(11) | e.wordBit8() | shortField(b.cls));
        if (AsmStatus s = e.asm_emit_disp(b)) return s;
        return e.asm_emit_value(a.value, e.size, Range::Either);
    }
    case 'Z': {
        const OpcodeTemplate t = e.at(14 + lOffset);
        // The form itself means zero, so any other value is refused and no immediate is emitted.
        if (t == kNoForm || a.value != 0 || !isShortCapable(b.cls)) return err::kFormat;
        if (!sizeFits(e.size, b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(nullptr, &b)) return s;
        e.asm_emit_word(t | e.wordBit8() | shortField(b.cls));
        return e.asm_emit_disp(b);
    }
    default: return err::kFormat;
    }
}

// Covers R0 into a short operand, a short operand into R0 or R1, and for L a short operand into A0
// or A1. Any other pairing has no S form.
AsmStatus moveShort(Encoding& e, const AsmOperand& a, const AsmOperand& b) {
    if (e.size == 'L') {
        // Short source into A0 or A1.
        if (!isAddressRegister(b.cls) || shortCode(a.cls) == 0) return err::kFormat;
        // The source is passed in the destination's place because that is where shortField puts it
        // in this opcode.
        if (AsmStatus s = e.indirectPrefix(nullptr, &a)) return s;
        e.asm_emit_word(e.at(7) | shortField(a.cls) | (b.cls == kRegA1 ? 1 : 0));
        return e.asm_emit_disp(a);
    }
    if (isAddressRegister(a.cls) || isAddressRegister(b.cls)) return err::kFormat;
    if (!sizeFits(e.size, a, &b)) return err::kOperandSize;
    // Storing R0 is tried before loading, so a pair that meets both tests uses template 1.
    if (isR0(a.cls) && isShortCapable(b.cls)) {
        if (AsmStatus s = e.indirectPrefix(&a, &b)) return s;
        e.asm_emit_word(e.at(1) | e.wordBit8() | shortField(b.cls));
        return e.asm_emit_disp(b);
    }
    // The source stands where the opcode keeps a destination.
    std::size_t index = 0;
    // Template 2 loads R0 and template 3 loads R1; only the short operand needs a field.
    if (isR0(b.cls) && isShortCapable(a.cls)) index = 2;
    else if (isR1(b.cls) && isShortCapable(a.cls)) index = 3;
    else return err::kFormat;
    if (AsmStatus s = e.indirectPrefix(nullptr, &a)) return s;
    e.asm_emit_word(e.at(index) | e.wordBit8() | shortField(a.cls));
    return e.asm_emit_disp(a);
}

AsmStatus moveStack(Encoding& e, const AsmOperand& a, const AsmOperand& b, bool fromStack) {
    if (e.format != ' ' && e.format != 'G') return err::kFormat;
    if (e.size != 'B' && e.size != 'W') return err::kFormat;
    // The operand that is not stack-relative goes into the destination field in both directions;
    // the template alone tells the direction.
    const AsmOperand& general = fromStack ? b : a;
    if (!sizeFits(e.size, general)) return err::kOperandSize;
    // This form takes no indirect prefix, so an indirect operand is refused either way; only the
    // error number depends on its class.
    if (general.indirect) return isMemory(general.cls) ? err::kIndirectIllegal : err::kOperandType;
    e.asm_emit_word(e.at(fromStack ? 20 : 25) | e.wordBit16() | destinationField(general.cls));
    // The trailing bytes keep the order of the source line: the stack displacement comes first
    // when the stack is the source, and last when it is the destination.
    if (fromStack) {
        if (AsmStatus s = emitStackDisplacement(e, a)) return s;
        return e.asm_emit_disp(b);
    }
    if (AsmStatus s = e.asm_emit_disp(a)) return s;
    return emitStackDisplacement(e, b);
}

}  // namespace

AsmStatus encodeMove(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    const std::size_t lOffset = e.size == 'L' ? 5 : 0;
    // Immediates and stack operands are sorted out first, because the general forms below accept
    // neither. Q and Z exist only for immediates and end in the default case here.
    if (a->cls == kImmediate) return moveImmediate(e, *a, *b, lOffset);
    if (a->cls == kStackRelative && isGeneral(b->cls)) return moveStack(e, *a, *b, true);
    if (isGeneral(a->cls) && b->cls == kStackRelative) return moveStack(e, *a, *b, false);
    if (!isGeneral(a->cls) || !isGeneral(b->cls)) return err::kInvalidOperand;
    switch (e.format) {
    case ' ':
    case 'G': {
        if (!sizeFits(e.size, *a, b)) return err::kOperandSize;
        if (AsmStatus s = e.indirectPrefix(a, b)) return s;
        // Uses template 0, or 5 for L. wordBit16 adds nothing for L, as it is set by W alone.
        e.asm_emit_word(e.at(0 + lOffset) | e.wordBit16() | sourceField(a->cls) | destinationField(b->cls));
        if (AsmStatus s = e.asm_emit_disp(*a)) return s;
        return e.asm_emit_disp(*b);
    }
    case 'S': return moveShort(e, *a, *b);
    default: return err::kFormat;
    }
}

AsmStatus encodePush(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if (e.format != ' ') return err::kFormat;
    if (a->cls == kImmediate) {
        // An L immediate has its own template; B and W share template 2, told apart by bit 0.
        if (e.size == 'L') {
            e.asm_emit_word(e.at(3));
            return e.asm_emit_value(a->value, 'L', Range::Either);
        }
        e.asm_emit_word(e.at(2) | e.wordBit8());
        return e.asm_emit_value(a->value, e.size, Range::Either);
    }
    if (!isGeneral(a->cls)) return err::kOperandType;
    if (e.size == 'B' && isAddressRegister(a->cls)) return err::kOperandSize;
    if (!sizeFits(e.size, *a)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
    // L has a separate template here as well, while B and W share template 0 and differ in bit 8.
    if (e.size == 'L') e.asm_emit_word(e.at(1) | destinationField(a->cls));
    else e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(a->cls));
    return e.asm_emit_disp(*a);
}

AsmStatus encodePushAddressMoveAddress(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    // One encoder serves both instructions. Each takes an address operand, and MOVA adds a
    // destination register, whose number is merged into the low bits of the opcode.
    const bool moveAddress = e.is(op::kMOVA);
    if (AsmStatus s = moveAddress ? e.operands({&a, &b}) : e.operands({&a})) return s;
    if (!isDisplacementForm(a->cls)) return err::kInvalidOperand;
    if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
    if (!moveAddress) {
        e.asm_emit_word(e.at(0) | destinationField(a->cls));
        return e.asm_emit_disp(*a);
    }
    std::int32_t registerCode = 0;
    switch (b->cls) {
    case kRegR2R0: registerCode = 0; break;
    case kRegR3R1: registerCode = 1; break;
    case kRegA0: registerCode = 2; break;
    case kRegA1: registerCode = 3; break;
    default: return err::kInvalidOperand;
    }
    // The register must be named directly, since the address is placed in the register itself.
    if (b->indirect) return err::kOperandType;
    e.asm_emit_word(e.at(0) | destinationField(a->cls) | registerCode);
    return e.asm_emit_disp(*a);
}

AsmStatus encodeStoreCondition(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if (!isGeneral(a->cls)) return err::kOperandType;
    // The instruction has no size choice, so the destination is checked as a word whatever letter
    // the row was given.
    if (!sizeFits('W', *a)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, a)) return s;
    // The condition is not added here: the opcode is the row's template with the destination
    // merged in.
    e.asm_emit_word(e.at(0) | destinationField(a->cls));
    return e.asm_emit_disp(*a);
}

AsmStatus encodeStoreZero(Encoding& e) {
    // The size decides how wide the immediates are, so it is not guessed when the letter is
    // absent.
    if (e.size == ' ') return err::kSizeMissing;
    const bool twoValues = e.is(op::kSTZX);
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    AsmOperand* destination = nullptr;
    if (AsmStatus s = twoValues ? e.operands({&a, &b, &destination}) : e.operands({&a, &destination}))
        return s;
    if (a->cls != kImmediate) return err::kOperandType;
    if (twoValues && b->cls != kImmediate) return err::kInvalidOperand;
    if (!isGeneral(destination->cls)) return err::kInvalidOperand;
    if (!sizeFits(e.size, *destination)) return err::kOperandSize;
    if (AsmStatus s = e.indirectPrefix(nullptr, destination)) return s;
    e.asm_emit_word(e.at(0) | e.wordBit16() | destinationField(destination->cls));
    if (AsmStatus s = e.asm_emit_disp(*destination)) return s;
    // The immediates follow the displacement in source order. For STZX.B with 1 and 2 the code
    // ends in 01 02.
    if (AsmStatus s = e.asm_emit_value(a->value, e.size, Range::Either)) return s;
    if (twoValues) return e.asm_emit_value(b->value, e.size, Range::Either);
    return err::kOk;
}

AsmStatus encodeNibbleMove(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    // One side must be R0L. A direct R0L source is recognised first, so R0L to R0L is encoded as a
    // move from R0L.
    const bool fromR0L = a->cls == kRegR0L && !a->indirect;
    if (!fromR0L && b->cls != kRegR0L) return err::kInvalidOperand;
    const AsmOperand& other = fromR0L ? *b : *a;
    if (!isGeneral(other.cls)) return err::kInvalidOperand;
    if (!sizeFits('B', other)) return err::kOperandSize;
    // Address registers need their own test besides the byte size check, as in the byte shifts.
    if (isAddressRegister(other.cls)) return err::kInvalidOperand;
    if (AsmStatus s = e.indirectPrefix(a, b)) return s;
    // The byte from template 0 precedes the opcode word. Template 1 moves from R0L and template 2
    // to it, with the other operand in the destination field in both cases.
    e.asm_emit_byte(static_cast<std::uint8_t>(e.at(0)));
    e.asm_emit_word(e.at(fromR0L ? 1 : 2) | destinationField(other.cls));
    return e.asm_emit_disp(other);
}

}  // namespace qel::asm_::line
