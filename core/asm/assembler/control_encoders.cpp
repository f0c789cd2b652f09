// Control registers, register lists, flags, context, the immediate-only
// instructions and those without operands.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

#include <array>

namespace qel::asm_::line {
namespace {

using namespace cls;

// Decides the operand size a control register needs and how its transfer is encoded. Address and
// Dma registers move as 'L' and take three-byte immediates, Word registers move as 'W' and take
// two-byte ones.
enum class ControlGroup { Address, Word, Dma, None };

// Takes the offset from kControl. The gaps 6, 16 and 17, and the -1 that controlNumber returns for
// other operands, all end in None.
ControlGroup groupOf(std::int32_t n) {
    if ((n >= 0 && n <= 5) || n == 7) return ControlGroup::Address;
    if (n >= 8 && n <= 15) return ControlGroup::Word;
    if (n >= 18 && n <= 23) return ControlGroup::Dma;
    return ControlGroup::None;
}

// An indirect operand is refused too, since a control register cannot serve as a pointer here.
std::int32_t controlNumber(const AsmOperand& op) {
    return isControl(op.cls) && !op.indirect ? op.cls - kControl : -1;
}

// Register-list bits in POPM order (R0 in bit 0); PUSHM reverses them.
int popBit(std::int32_t c) {
    switch (c) {
    case kRegR0: return 0;
    case kRegR1: return 1;
    case kRegR2: return 2;
    case kRegR3: return 3;
    case kRegA0: return 4;
    case kRegA1: return 5;
    case kControl + 2: return 6;  // SB
    case kControl + 3: return 7;  // FB
    // Callers take -1 as an operand that cannot stand in a register list.
    default: return -1;
    }
}

// A control-register transfer with `general` as its memory or register side.
AsmStatus transferControl(Encoding& e, std::int32_t n, const AsmOperand& general, std::size_t addressForm,
                          std::size_t wordForm, std::size_t dmaForm) {
    const ControlGroup group = groupOf(n);
    if (group == ControlGroup::None) return err::kOperandType;
    // The size comes from the control register's group, not from a suffix on the mnemonic.
    if (!sizeFits(group == ControlGroup::Word ? 'W' : 'L', general)) return err::kOperandSize;
    // The general side is passed as the destination even when it is the one being read, so an
    // indirect operand gets 0x09 in both directions. The prefix goes out ahead of the 0x01 byte
    // used by two of the groups.
    if (AsmStatus s = e.indirectPrefix(nullptr, &general)) return s;
    switch (group) {
    case ControlGroup::Address:
        e.asm_emit_word(e.at(addressForm) | n | destinationField(general.cls));
        break;
    case ControlGroup::Word:
        e.asm_emit_byte(0x01);
        // Numbers 8 to 15 become 0 to 7 to fit the opcode's low three bits.
        e.asm_emit_word(e.at(wordForm) | (n - 8) | destinationField(general.cls));
        break;
    // None has already returned, so this is the Dma group; masking turns 18 to 23 into 2 to 7.
    default:
        e.asm_emit_byte(0x01);
        e.asm_emit_word(e.at(dmaForm) | (n & 15) | destinationField(general.cls));
        break;
    }
    return e.asm_emit_disp(general);
}

}  // namespace

// STC names the control register first, the other mnemonics name it second. Both directions use
// the same template positions, so the row's own words make the difference between load and store.
AsmStatus encodeControlRegister(Encoding& e) {
    AsmOperand* a = nullptr;
    AsmOperand* b = nullptr;
    if (AsmStatus s = e.operands({&a, &b})) return s;
    if (e.is(op::kSTC)) {
        if (!isGeneral(b->cls)) return err::kInvalidOperand;
        const std::int32_t n = controlNumber(*a);
        if (n < 0) return err::kOperandType;
        return transferControl(e, n, *b, 0, 2, 3);
    }
    const std::int32_t n = controlNumber(*b);
    if (n < 0) return err::kOperandType;
    // Immediates have templates of their own and are written without the 0x01 byte or an indirect
    // prefix. Range::Either lets a three-byte value run from -8388608 to 16777215.
    if (a->cls == kImmediate) {
        switch (groupOf(n)) {
        case ControlGroup::Address:
            e.asm_emit_word(e.at(4) | n);
            return e.asm_emit_value(a->value, 'A', Range::Either);
        case ControlGroup::Word:
            e.asm_emit_word(e.at(6) | (n - 8));
            return e.asm_emit_value(a->value, 'W', Range::Either);
        case ControlGroup::Dma:
            e.asm_emit_word(e.at(7) | (n & 15));
            return e.asm_emit_value(a->value, 'A', Range::Either);
        default: return err::kOperandType;
        }
    }
    if (!isGeneral(a->cls)) return err::kInvalidOperand;
    return transferControl(e, n, *a, 0, 2, 3);
}

AsmStatus encodeControlPushPop(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    const std::int32_t n = controlNumber(*a);
    // Narrower than groupOf: numbers 4 and 5 can be transferred but not pushed or popped. The -1
    // of a non-control operand fails both tests and ends in the type error.
    if ((n >= 0 && n <= 3) || n == 7) {
        e.asm_emit_word(e.at(0) | n);
        return err::kOk;
    }
    if (n >= 8 && n <= 15) {
        e.asm_emit_word(e.at(1) | (n - 8));
        return err::kOk;
    }
    return err::kOperandType;
}

// Builds a one-byte mask, one bit per register. R0,R2,A0 gives 0x15 in POPM order and 0xA8 for
// PUSHM, where bit n becomes bit 7 - n.
AsmStatus encodeRegisterList(Encoding& e) {
    std::array<int, 8> seen{};
    bool duplicate = false;
    int mask = 0;
    for (;;) {
        AsmOperand& op = e.operand();
        if (op.error) return op.error;
        const int bit = op.indirect ? -1 : popBit(op.cls);
        if (bit < 0) return err::kOperandType;
        // A repeat is noted but reported after the loop, so a bad operand or separator later in
        // the list is reported first.
        duplicate = duplicate || seen[static_cast<std::size_t>(bit)]++ > 0;
        mask |= 1 << (e.is(op::kPUSHM) ? 7 - bit : bit);
        if (e.scanner.token() == tok::kEnd) break;
        if (e.scanner.token() != tok::kComma) return err::kInvalidOperand;
    }
    if (duplicate) return err::kSameItems;
    e.asm_emit_word(e.at(0));
    e.asm_emit_byte(static_cast<std::uint8_t>(mask));
    return err::kOk;
}

AsmStatus encodeFlag(Encoding& e) {
    AsmOperand* a = nullptr;
    if (AsmStatus s = e.operands({&a})) return s;
    // The flag's offset from kFlag is ORed into the opcode, so anything but a plain flag would
    // spoil it.
    if (!isFlag(a->cls) || a->indirect) return err::kOperandType;
    e.asm_emit_word(e.at(0) | (a->cls - kFlag));
    return err::kOk;
}

// Reads a table address and a second address, each with an optional width suffix, and writes the
// opcode, two table bytes and three address bytes.
AsmStatus encodeContext(Encoding& e) {
    std::int32_t table = 0;
    std::int32_t address = 0;
    std::int32_t width = 0;
    e.scanner.asm_next_token();
    if (AsmStatus s = e.reader.asm_eval_expr(table)) return s;
    // The suffix is checked and then dropped: if present it must be 16, and the table takes two
    // bytes either way.
    if (e.scanner.token() == tok::kColon) {
        const bool ok = e.scanner.asm_next_token() == tok::kNumber && e.scanner.value() == 16;
        if (!ok) return err::kAddressingMode;
        e.scanner.asm_next_token();
    }
    if (AsmStatus s = e.comma()) return s;
    e.scanner.asm_next_token();
    if (AsmStatus s = e.reader.asm_eval_expr(address)) return s;
    if (e.scanner.token() == tok::kColon) {
        width = e.scanner.asm_next_token() == tok::kNumber ? e.scanner.value() : 0;
        // A suffix that is not a number leaves width at 0 and fails this test as well.
        if (width != 24) return err::kAddressingMode;
        e.scanner.asm_next_token();
    }
    // Trailing text is refused before the first byte is emitted.
    if (AsmStatus s = e.end()) return s;
    e.asm_emit_word(e.at(0));
    if (AsmStatus s = e.asm_emit_value(table, 'W', Range::Unsigned)) return s;
    return e.asm_emit_value(address, 'A', Range::Unsigned);
}

// ENTER takes an unsigned byte after the opcode, INT a number from 0 to 63 in a byte of its own,
// and the rest a value from 0 to 7 inside the opcode.
AsmStatus encodeImmediateOnly(Encoding& e) {
    if (e.scanner.asm_next_token() != tok::kHash) return err::kHashMissing;
    e.scanner.asm_next_token();
    std::int32_t value = 0;
    if (AsmStatus s = e.reader.asm_eval_expr(value)) return s;
    if (AsmStatus s = e.end()) return s;
    if (e.is(op::kENTER)) {
        e.asm_emit_word(e.at(0));
        return e.asm_emit_value(value, 'B', Range::Unsigned);
    }
    if (e.is(op::kINT)) {
        if (value < 0 || value > 63) return err::kOutOfRange;
        e.asm_emit_word(e.at(0));
        // The number sits in the upper six bits with the low two clear, so 63 becomes 0xFC.
        e.asm_emit_byte(static_cast<std::uint8_t>(value * 4));
        return err::kOk;
    }
    if (value < 0 || value > 7) return err::kOutOfRange;
    e.asm_emit_word(e.at(0) | value);
    return err::kOk;
}

AsmStatus encodeNoOperand(Encoding& e) {
    e.scanner.asm_next_token();
    if (AsmStatus s = e.end()) return s;
    // Word size is marked by bit 4 of the opcode; other sizes leave the template as it is.
    e.asm_emit_word(e.at(0) | (e.size == 'W' ? 0x10 : 0));
    return err::kOk;
}

}  // namespace qel::asm_::line
