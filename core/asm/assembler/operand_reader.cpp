// General operands: registers, immediates and the memory forms, with their
// operand class chosen from the base register, the width and the value.
#include "core/asm/assembler/operand_reader.h"

#include "core/asm/assembler/operand_classes.h"
#include "core/asm/assembler/register_words.h"

namespace qel::asm_::line {
namespace {

// Turns the tokens of one operand into a record holding its class, value, written width and
// indirect flag. readGeneral branches on the current token to a register, an immediate, a
// bracketed form or a memory form, and readBracket calls itself or goes back to readGeneral for
// what stands inside. The functions share one scanner, so each reading step has to leave the token
// after its own text current when it succeeds. A nonzero status stops the reading at once and ends
// up in the record's error.
bool isAddressRegisterWord(std::int32_t code) { return code == reg::kA0 || code == reg::kA1; }

// The class of a displacement on `base` by width (0: chosen by the value).
AsmStatus baseClass(std::int32_t base, std::int32_t width, std::int32_t value, std::int32_t& c) {
    using namespace cls;
    const auto unsignedValue = static_cast<std::uint32_t>(value);
    switch (base) {
    case reg::kA0:
    case reg::kA1: {
        const std::int32_t a1 = base == reg::kA1 ? 1 : 0;
        // The unsigned comparison puts a negative displacement into the 24-bit form. Adding a1
        // works because each A1 class is its A0 class plus one: 0x1234 on A1 gives 0x8020 + 1,
        // which is kDsp16A1.
        if (width == 0) width = unsignedValue <= 0xFF ? 8 : unsignedValue <= 0xFFFF ? 16 : 24;
        c = (width == 8 ? kDsp8A0 : width == 16 ? kDsp16A0 : kDsp24A0) + a1;
        return err::kOk;
    }
    case reg::kSB:
        if (width == 24) return err::kAddressingMode;
        if (width == 0) width = unsignedValue <= 0xFF ? 8 : 16;
        c = width == 8 ? kDsp8SB : kDsp16SB;
        return err::kOk;
    case reg::kFB:
        if (width == 24) return err::kAddressingMode;
        // FB displacements are signed: 200 takes 16 bits here, though it takes 8 on SB, and -1
        // takes 8.
        if (width == 0) width = (value >= -128 && value <= 127) ? 8 : 16;
        c = width == 8 ? kDsp8FB : kDsp16FB;
        return err::kOk;
    case reg::kSP:
        if (width == 16 || width == 24) return err::kAddressingMode;
        c = kStackRelative;
        return err::kOk;
    default: return err::kReservedWordInOperand;
    }
}

}  // namespace

AsmOperand& OperandReader::asm_general_operand() {
    AsmOperand& op = pool_.take();
    // A record that comes from the pool with an error already set keeps it, and no token is read.
    if (op.error == err::kOk) op.error = readGeneral(op, 0);
    return op;
}

AsmStatus OperandReader::closeBracket() {
    if (scanner_.token() != tok::kRightBracket) return err::kBracketMissing;
    scanner_.asm_next_token();
    return err::kOk;
}

AsmStatus OperandReader::readGeneral(AsmOperand& op, int depth) {
    switch (scanner_.token()) {
    case tok::kRegister: {
        op.cls = registerOperandClass(scanner_.registerCode());
        if (op.cls == 0) return err::kReservedWordInOperand;
        scanner_.asm_next_token();
        return err::kOk;
    }
    case tok::kHash: {
        op.cls = cls::kImmediate;
        // Telling a lone character from an expression such as 'a'+1 takes two tokens, so the
        // position is kept for reading the operand again from just after the hash.
        const std::size_t afterHash = scanner_.position();
        // A character constant: one quoted character and nothing after it.
        if (scanner_.asm_next_token() == tok::kString && scanner_.literal().size() <= 1) {
            const std::int32_t character = scanner_.value();
            const std::int32_t following = scanner_.asm_next_token();
            if (following == tok::kComma || following == tok::kEnd) {
                op.value = character;
                return err::kOk;
            }
        }
        scanner_.setPosition(afterHash);
        scanner_.asm_next_token();
        return asm_eval_expr(op.value);
    }
    case tok::kLeftBracket: return readBracket(op, depth + 1);
    default: return readMemory(op);
    }
}

AsmStatus OperandReader::readBracket(AsmOperand& op, int depth) {
    const std::int32_t token = scanner_.asm_next_token();
    if (token == tok::kRegister) {
        const std::int32_t code = scanner_.registerCode();
        if (isAddressRegisterWord(code)) {
            // Plain [A0] has a class of its own and leaves indirect unset. In [[A0]] the inner
            // call sets the class and the outer one sets the flag; a third level is refused.
            if (depth >= 3) return err::kReservedWordMissing;
            op.cls = code == reg::kA1 ? cls::kIndA1 : cls::kIndA0;
            scanner_.asm_next_token();
            return closeBracket();
        }
        if (depth != 1) return err::kReservedWordMissing;
        // Kept with the indirect flag; every encoder refuses it.
        op.cls = registerOperandClass(code);
        if (op.cls == 0) return err::kReservedWordInOperand;
        op.indirect = true;
        scanner_.asm_next_token();
        return closeBracket();
    }
    if (token == tok::kLeftBracket) {
        if (AsmStatus s = readBracket(op, depth + 1)) return s;
        op.indirect = true;
        return closeBracket();
    }
    // A displacement or absolute form may stand inside one extra pair of brackets: [8[A0]] gives
    // kDsp8A0 with the indirect flag set.
    if (depth != 1) return err::kReservedWordMissing;
    if (AsmStatus s = readGeneral(op, depth)) return s;
    op.indirect = true;
    return closeBracket();
}

// Leaves width at 0 when no colon follows, so that the caller can choose by value. A written width
// has to be a decimal literal equal to a, b or c.
AsmStatus OperandReader::readWidth(std::int32_t a, std::int32_t b, std::int32_t c,
                                   std::int32_t& width) {
    width = 0;
    if (scanner_.token() != tok::kColon) return err::kOk;
    const bool number = scanner_.asm_next_token() == tok::kNumber && scanner_.literalBase() == 10;
    const std::int32_t value = scanner_.value();
    if (!number || (value != a && value != b && value != c)) return err::kAddressingMode;
    width = value;
    scanner_.asm_next_token();
    return err::kOk;
}

AsmStatus OperandReader::readMemory(AsmOperand& op) {
    if (AsmStatus s = asm_eval_expr(op.value)) return s;
    if (AsmStatus s = readWidth(8, 16, 24, op.width)) return s;
    if (scanner_.token() == tok::kLeftBracket) {
        if (scanner_.asm_next_token() != tok::kRegister) return err::kReservedWordMissing;
        // A width chosen from the value is recorded in the class alone; op.width stays as written,
        // 0 if there was none.
        if (AsmStatus s = baseClass(scanner_.registerCode(), op.width, op.value, op.cls)) return s;
        scanner_.asm_next_token();
        return closeBracket();
    }
    if (op.width == 8) {
        // kAbs8 lacks the general bit, so isGeneral and isMemory are both false for this form.
        op.cls = cls::kAbs8;
    } else if (op.width == 16) {
        op.cls = cls::kAbs16;
    } else {
        const auto address = static_cast<std::uint32_t>(op.value);
        op.cls = address <= 0xFFFF ? cls::kAbs16 : cls::kAbs24;
    }
    return err::kOk;
}

}  // namespace qel::asm_::line
