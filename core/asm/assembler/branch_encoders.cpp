// Jumps and calls: relative, indirect, through the special page, and the
// add-or-subtract-and-jump loops.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

namespace qel::asm_::line {
namespace {

using namespace cls;

// Subtracts as unsigned so the difference wraps instead of overflowing; a target of 0x1000 seen
// from 0x1001 gives -1.
std::int32_t displacementTo(std::int32_t target, std::uint32_t from) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(target) - from);
}

}  // namespace

// An explicit size suffix picks the form. Without one a conditional jump takes 'B' and an
// unconditional one 'A'; the distance is never used to choose, so a default 'B' that cannot reach
// fails with kOutOfRange.
AsmStatus encodeRelativeJump(Encoding& e) {
    const bool condition = e.at(1) != 0;
    char size = e.size;
    if (size == ' ') size = condition ? 'B' : 'A';
    e.scanner.asm_next_token();
    std::int32_t target = 0;
    if (AsmStatus s = e.reader.asm_eval_expr(target)) return s;
    if (AsmStatus s = e.end()) return s;
    // The base is one past the start of the line whatever the size: at address 0x1000, a target of
    // 0x1010 gives 0x0F.
    const std::int32_t displacement = displacementTo(target, e.address + 1);
    switch (size) {
    case 'A':
        e.asm_emit_word(e.at(4));
        // The long form stores the target itself, three bytes, not the displacement.
        return e.asm_emit_value(target, 'A', Range::Unsigned);
    case 'B':
        // Tested before the opcode goes out, so a jump that is too far emits nothing.
        if (displacement < -128 || displacement > 127) return err::kOutOfRange;
        e.asm_emit_word(condition ? e.at(0) : e.at(2));
        return e.asm_emit_value(displacement, 'B', Range::Signed);
    case 'S': {
        // The short form has three bits for distances 1 to 8, stored less one. Bit 0 stays in
        // opcode bit 0 and the upper two move to bits 4 and 5: displacement 6 gives field 5, which
        // ORs in 0x21.
        if (displacement < 1 || displacement > 8) return err::kOutOfRange;
        const std::int32_t field = displacement - 1;
        e.asm_emit_word(e.at(0) | (field & 1) | ((field >> 1) & 3) << 4);
        return err::kOk;
    }
    case 'W':
        if (displacement < -32768 || displacement > 32767) return err::kOutOfRange;
        e.asm_emit_word(e.at(3));
        return e.asm_emit_value(displacement, 'W', Range::Signed);
    default: return err::kFormat;
    }
}

AsmStatus encodeIndirectJump(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    if (!isGeneral(a->cls)) return err::kOperandType;
    if (!sizeFits(e.size, *a)) return err::kOperandSize;
    // The operand counts as a source, so an indirect one gets the prefix 0x41, which has to
    // precede the opcode.
    if (AsmStatus s = e.indirectPrefix(a, nullptr)) return s;
    e.asm_emit_word(e.at(e.size == 'A' ? 1 : 0) | destinationField(a->cls));
    return e.asm_emit_disp(*a);
}

// Takes either #number or \address. The address form is turned into its number first: \0xFFFFFC
// leaves 3, halved to 1.
AsmStatus encodeSpecialPage(Encoding& e) {
    const std::int32_t token = e.scanner.asm_next_token();
    if (token != tok::kHash && token != tok::kBackslash) return err::kInvalidOperand;
    e.scanner.asm_next_token();
    std::int32_t value = 0;
    if (AsmStatus s = e.reader.asm_eval_expr(value)) return s;
    if (AsmStatus s = e.end()) return s;
    // Special-page numbers count two-byte vectors down from the top address.
    if (token == tok::kBackslash)
        value = static_cast<std::int32_t>(0xFFFFFFu - static_cast<std::uint32_t>(value)) >> 1;
    e.asm_emit_word(e.at(0));
    // The unsigned byte bounds both forms. The lowest address that passes is 0xFFFE00, number 255;
    // one above 0xFFFFFF turns negative and is refused.
    return e.asm_emit_value(value, 'B', Range::Unsigned);
}

AsmStatus encodeAddJump(Encoding& e) {
    AsmOperand& step = e.operand();
    if (step.error) return step.error;
    if (step.cls != kImmediate) return err::kOperandType;
    // SBJNZ is encoded as an add of the negated step, so 3 becomes -3. Negating as unsigned keeps
    // the most negative value from overflowing.
    const std::int32_t value = e.is(op::kSBJNZ)
                                   ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(step.value))
                                   : step.value;
    if (!inQuickRange(value, e.size)) return err::kOutOfRange;
    if (AsmStatus s = e.comma()) return s;
    AsmOperand& destination = e.operand();
    if (destination.error) return destination.error;
    if (!isGeneral(destination.cls)) return err::kOperandType;
    if (!sizeFits(e.size, destination)) return err::kOperandSize;
    // sizeFits refuses address registers at byte size when both operands are one; with a single
    // operand the test has to be made here.
    if (e.size == 'B' && isAddressRegister(destination.cls)) return err::kOperandSize;
    if (AsmStatus s = e.comma()) return s;
    e.scanner.asm_next_token();
    std::int32_t target = 0;
    if (AsmStatus s = e.reader.asm_eval_expr(target)) return s;
    if (AsmStatus s = e.end()) return s;
    // The base here is two past the start of the line, so a loop to its own address gives -2.
    const std::int32_t displacement = displacementTo(target, e.address + 2);
    // The displacement is the last byte written, after prefix, opcode and destination bytes, so
    // its range is settled before any of them.
    if (displacement < -128 || displacement > 127) return err::kOutOfRange;
    if (AsmStatus s = e.indirectPrefix(nullptr, &destination)) return s;
    // The step goes into the low four bits, so the opcode and the fields joined to it must leave
    // those clear.
    e.asm_emit_quick(value, e.at(0) | e.wordBit16() | destinationField(destination.cls));
    if (AsmStatus s = e.asm_emit_disp(destination)) return s;
    return e.asm_emit_value(displacement, 'B', Range::Signed);
}

}  // namespace qel::asm_::line
