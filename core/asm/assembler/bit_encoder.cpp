// The bit instructions: bit number in the opcode's low nibble, the address
// or displacement of the byte after it.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"
#include "core/asm/assembler/register_words.h"

namespace qel::asm_::line {
namespace {

using namespace cls;

bool isBitOperandClass(std::int32_t c) {
    switch (c) {
    case kIndA0: case kIndA1: case kRegA0: case kRegA1:
    case kDsp8A0: case kDsp8A1: case kDsp16A0: case kDsp16A1: case kDsp24A0: case kDsp24A1:
    case kDsp8SB: case kDsp16SB: case kDsp8FB: case kDsp16FB: case kAbs16: case kAbs24:
    case kRegR0H: case kRegR1H: case kRegR0L: case kRegR1L:
        return true;
    default: return false;
    }
}

}  // namespace

// Looks at the first token to catch the carry flag, then has asm_bit_operand scan again from the
// saved start. The operand comes back with base and bit packed in one value, which is split here:
// the low four bits go into the opcode, the rest becomes the displacement or address.
AsmStatus encodeBit(Encoding& e) {
    const bool conditionalMove = e.row.templates.size() == 4 && e.at(0) == 0xD010;
    const bool prefixed = e.row.templates.size() == 2 && e.at(0) == 0x01;
    if ((e.is(op::kBCLR) || e.is(op::kBNOT) || e.is(op::kBSET)) && e.format != ' ') return err::kFormat;

    const std::size_t start = e.scanner.position();
    if (e.scanner.asm_next_token() == tok::kRegister && e.scanner.registerCode() == reg::kFlagC) {
        if (!conditionalMove) return err::kOperandType;
        e.scanner.asm_next_token();
        if (AsmStatus s = e.end()) return s;
        // The carry form is a fixed two-byte code without operand bytes, written high byte first.
        const auto carryForm = e.at(3);
        e.asm_emit_byte(static_cast<std::uint8_t>(carryForm >> 8));
        e.asm_emit_byte(static_cast<std::uint8_t>(carryForm & 0xFF));
        return err::kOk;
    }

    AsmOperand& op = e.reader.asm_bit_operand(start, e.format);
    if (op.error) return op.error;
    if (AsmStatus s = e.end()) return s;
    // The reader accepts the extra brackets and marks them; no bit instruction encoded here takes
    // them.
    if (op.indirect) return isMemory(op.cls) ? err::kIndirectIllegal : err::kOperandType;
    if (!isBitOperandClass(op.cls)) return err::kInvalidOperand;

    const std::int32_t bit = op.value & 15;
    // Without a written format or width, an address up to 0FFFFH gets the short form; G turns it
    // off.
    const bool shortTest = e.is(op::kBTST) && op.cls == kAbs16 &&
                           (e.format == 'S' || (e.format != 'G' && op.width == 0));
    if (shortTest) {
        // The bit number is split: its lowest bit goes to bit 0, the upper two to bits 4 and 5.
        // Bit 5 (101B) gives 21H.
        e.asm_emit_word(e.at(2) | (bit & 1) | ((bit >> 1) & 3) << 4);
        return e.asm_emit_value(op.value >> 4, 'W', Range::Unsigned);
    }
    if (e.format == 'S') return err::kFormat;

    std::int32_t opcode = 0;
    if (prefixed) {
        e.asm_emit_byte(0x01);
        opcode = e.at(1);
    } else {
        opcode = e.at(0);
    }
    e.asm_emit_quick(bit, opcode | destinationField(op.cls));
    // A copy keeps class and width for asm_emit_disp while the bit number is shifted out: 123H
    // leaves 12H.
    AsmOperand displacement = op;
    displacement.value = op.value >> 4;
    if (AsmStatus s = e.asm_emit_disp(displacement)) return s;
    // This byte has to follow the displacement.
    if (conditionalMove) e.asm_emit_byte(static_cast<std::uint8_t>(e.at(1)));
    return err::kOk;
}

}  // namespace qel::asm_::line
