// Bit operands: a bit symbol, a bit number and its base, or a general
// operand whose displacement packs both (base x 16 + bit number).
#include "core/asm/assembler/operand_classes.h"
#include "core/asm/assembler/operand_reader.h"
#include "core/asm/assembler/register_words.h"

namespace qel::asm_::line {
namespace {

// A bit number must fit the three bits the opcode has for it.
constexpr std::int32_t kHighestBit = 7;

// Classes whose displacement may carry the bit number when no "bit," was written. SB, FB and
// absolute operands are not among them.
bool packsIntoDisplacement(std::int32_t c) {
    using namespace cls;
    return c == kIndA0 || c == kIndA1 || c == kDsp8A0 || c == kDsp8A1 || c == kDsp16A0 ||
           c == kDsp16A1 || c == kDsp24A0 || c == kDsp24A1;
}

bool isBitRegister(std::int32_t code) {
    using namespace reg;
    return code == kA0 || code == kA1 || code == kR0H || code == kR0L || code == kR1H ||
           code == kR1L;
}

// Base 12H and bit 3 give 123H. Going through unsigned makes a large base wrap instead of
// overflowing a signed value. A negative base survives the split: -2 and bit 3 give -29, and -29
// >> 4 is -2 again.
std::int32_t pack(std::int32_t base, std::int32_t bit) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) * 16u +
                                     static_cast<std::uint32_t>(bit));
}

}  // namespace

AsmOperand& OperandReader::asm_bit_operand(std::size_t start, char format) {
    AsmOperand& op = pool_.take();
    // An exhausted pool hands out a record that already carries its failure; reading is skipped
    // then, so that error is kept.
    if (op.error == err::kOk) op.error = readBit(op, start, format);
    return op;
}

// Tries three readings in turn: a bit symbol, a bit number with a comma and its base, and a
// general operand. The last can only be told apart after an expression has been tried, hence the
// return to start.
AsmStatus OperandReader::readBit(AsmOperand& op, std::size_t start, char format) {
    scanner_.setPosition(start);
    scanner_.asm_next_token();
    if (scanner_.token() == tok::kName) {
        const std::string name(scanner_.tokenText());
        // An ordinary symbol or label wins over a bit symbol of the same name, and the name then
        // goes through the expression evaluator below.
        if (!symbols_.findSymbol(kSymbolsFirst, name)) {
            const auto bit = symbols_.findBit(name);
            if (!bit) return err::kUndefinedSymbol;
            if (bit->bit > kHighestBit) return err::kOutOfRange;
            op.value = pack(static_cast<std::int32_t>(bit->address), static_cast<std::int32_t>(bit->bit));
            scanner_.asm_next_token();
            return bitBase(op, format, false, true);
        }
    }

    std::int32_t bitNumber = 0;
    const AsmStatus numberStatus = asm_eval_expr(bitNumber);
    if (numberStatus != err::kOk || scanner_.token() != tok::kComma) {
        // No "bit," prefix: a general operand whose displacement is packed.
        scanner_.setPosition(start);
        scanner_.asm_next_token();
        if (AsmStatus s = readGeneral(op, 0)) return s;
        if (!packsIntoDisplacement(op.cls)) return err::kInvalidBitOperand;
        // The low four bits could hold 8 to 15, which no bit number may be: 123H means base 12H,
        // bit 3, while 128H is refused.
        if ((op.value & 15) > kHighestBit) return err::kOutOfRange;
        return err::kOk;
    }
    if (bitNumber < 0 || bitNumber > kHighestBit) return err::kOutOfRange;

    const std::int32_t token = scanner_.asm_next_token();
    if (token == tok::kRegister) {
        const std::int32_t code = scanner_.registerCode();
        if (!isBitRegister(code)) return err::kReservedWordInOperand;
        op.cls = registerOperandClass(code);
        op.value = bitNumber;
        scanner_.asm_next_token();
        return err::kOk;
    }
    if (token == tok::kLeftBracket) {
        // One bracket around A0 or A1 is the normal register-indirect form and is not marked
        // indirect. A second bracket, or an expression after the first, means the extra pair.
        const std::int32_t inner = scanner_.asm_next_token();
        if (inner == tok::kRegister) {
            const std::int32_t code = scanner_.registerCode();
            if (code != reg::kA0 && code != reg::kA1) return err::kReservedWordInOperand;
            op.cls = code == reg::kA1 ? cls::kIndA1 : cls::kIndA0;
            op.value = bitNumber;
            scanner_.asm_next_token();
            return closeBracket();
        }
        op.indirect = true;
        if (inner == tok::kLeftBracket) {
            if (scanner_.asm_next_token() != tok::kRegister) return err::kReservedWordMissing;
            const std::int32_t code = scanner_.registerCode();
            if (code != reg::kA0 && code != reg::kA1) return err::kReservedWordInOperand;
            op.cls = code == reg::kA1 ? cls::kIndA1 : cls::kIndA0;
            op.value = bitNumber;
            scanner_.asm_next_token();
            // Two brackets were opened, so two must be closed.
            if (AsmStatus s = closeBracket()) return s;
            return closeBracket();
        }
        std::int32_t base = 0;
        if (AsmStatus s = asm_eval_expr(base)) return s;
        op.value = pack(base, bitNumber);
        return bitBase(op, format, true, false);
    }
    std::int32_t base = 0;
    if (AsmStatus s = asm_eval_expr(base)) return s;
    op.value = pack(base, bitNumber);
    return bitBase(op, format, false, false);
}

// Expects the packed value in op and the token after the base as the current one. It reads the
// width, then a base register in brackets, and settles the operand class. With inBrackets set, one
// more closing bracket is due.
AsmStatus OperandReader::bitBase(AsmOperand& op, char format, bool inBrackets, bool fromSymbol) {
    using namespace cls;
    // The widths count the three bits of the bit number too: 11, 19 and 27 stand for 8, 16 and 24
    // bits of base.
    if (AsmStatus s = readWidth(11, 19, 27, op.width)) return s;
    const std::int32_t width = op.width;
    if (scanner_.token() == tok::kLeftBracket) {
        if (scanner_.asm_next_token() != tok::kRegister) return err::kReservedWordMissing;
        const std::int32_t base = scanner_.registerCode();
        if (!fromSymbol) {
            const auto packed = static_cast<std::uint32_t>(op.value);
            switch (base) {
            case reg::kA0:
            case reg::kA1: {
                const std::int32_t a1 = base == reg::kA1 ? 1 : 0;
                // Without a written width the packed value sets the size, not the base: 0FH with
                // bit 7 packs to 0F7H and takes one byte, 10H with bit 0 packs to 100H and takes
                // two.
                std::int32_t bytes = width == 11 ? 1 : width == 19 ? 2 : width == 27 ? 3
                                   : packed <= 0xFF ? 1 : packed <= 0xFFFF ? 2 : 3;
                // Adding a1 relies on each A1 class number directly following its A0 counterpart.
                op.cls = (bytes == 1 ? kDsp8A0 : bytes == 2 ? kDsp16A0 : kDsp24A0) + a1;
                break;
            }
            case reg::kSB:
                if (width == 27) return err::kAddressingMode;
                // SB displacements are compared as unsigned, so a negative base gets the 16-bit
                // class unless :11 is written.
                op.cls = (width == 11 || (width == 0 && packed <= 0xFF)) ? kDsp8SB : kDsp16SB;
                break;
            case reg::kFB:
                if (width == 27) return err::kAddressingMode;
                // FB displacements are signed, and the limits again apply to the packed value:
                // base -8 with bit 0 is -128 and still fits, base 8 with bit 0 is 128 and does
                // not.
                op.cls = (width == 11 || (width == 0 && op.value >= -128 && op.value <= 127))
                             ? kDsp8FB : kDsp16FB;
                break;
            default: return err::kReservedWordInOperand;
            }
        }
        scanner_.asm_next_token();
        if (AsmStatus s = closeBracket()) return s;
        if (inBrackets) {
            if (AsmStatus s = closeBracket()) return s;
        }
        // A number with a base register is complete here; an operand from a bit symbol goes on to
        // the absolute classes.
        if (!fromSymbol) return err::kOk;
    } else if (inBrackets) {
        if (AsmStatus s = closeBracket()) return s;
    }

    // An absolute bit address.
    if (width == 19 || format == 'S') {
        // The short format has a 16-bit address, so it goes with :19 or no width.
        if (format == 'S' && (width == 11 || width == 27)) return err::kFormat;
        op.cls = kAbs16;
    } else if (width == 27 || width == 0) {
        op.cls = kAbs24;
    } else {
        return err::kAddressingMode;
    }
    if (scanner_.token() != tok::kEnd) return err::kInvalidBitOperand;
    const std::int32_t address = op.value >> 4;
    // A 24-bit class shrinks when the address fits 16 bits: 1234H becomes kAbs16, 12345H stays
    // kAbs24. op.width is left as written, and encodeBit uses it to choose the short test.
    if (op.cls == kAbs24 && address >= 0 && address <= 0xFFFF) op.cls = kAbs16;
    return err::kOk;
}

}  // namespace qel::asm_::line
