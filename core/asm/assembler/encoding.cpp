/*
 * Holds the steps the instruction encoders share: reading operands, checking sizes and ranges, and
 * writing bytes. An encoder usually reads and checks its operands first, then writes the indirect
 * prefix, the opcode, and last the displacement or value. The bytes go out in call order, so the
 * calls must follow the instruction's layout.
 */
#include "core/asm/assembler/encoding.h"

namespace qel::asm_::line {

// Fills the slots in order and then requires the end of the line. On failure the slots not yet
// reached keep their old value, so callers use them only after kOk.
AsmStatus Encoding::operands(std::initializer_list<AsmOperand**> out) {
    bool first = true;
    for (AsmOperand** slot : out) {
        if (!first) {
            if (AsmStatus s = comma()) return s;
        }
        first = false;
        AsmOperand& op = operand();
        if (op.error) return op.error;
        *slot = &op;
    }
    return end();
}

void Encoding::asm_emit_word(std::int32_t opcode) {
    const auto high = static_cast<std::uint8_t>((opcode >> 8) & 0xFF);
    // A zero high byte means a one-byte opcode: 0x0045 emits 45, while 0x0145 emits 01 45.
    if (high != 0) asm_emit_byte(high);
    asm_emit_byte(static_cast<std::uint8_t>(opcode & 0xFF));
}

bool fitsRange(std::int32_t value, char valueSize, Range range) {
    std::int64_t low = 0;
    std::int64_t high = 0;
    switch (valueSize) {
    case 'B': low = -128; high = 255; break;
    case 'W': low = -32768; high = 65535; break;
    case 'A': low = -8388608; high = 16777215; break;
    // Other sizes, 'L' among them, accept any 32-bit value whatever the range asked for.
    default: return true;
    }
    // Derives the signed top from the unsigned one: 255 gives 127 and 65535 gives 32767.
    const std::int64_t signedHigh = (high - 1) / 2;
    if (range == Range::Signed) high = signedHigh;
    if (range == Range::Unsigned) low = 0;
    return value >= low && value <= high;
}

AsmStatus Encoding::asm_emit_value(std::int32_t value, char valueSize, Range range) {
    if (!fitsRange(value, valueSize, range)) return err::kOutOfRange;
    const int bytes = valueSize == 'B' ? 1 : valueSize == 'W' ? 2 : valueSize == 'A' ? 3 : 4;
    const auto raw = static_cast<std::uint32_t>(value);
    // Low byte first: 0x123456 as 'A' goes out as 56 34 12. A value out of range has already
    // returned without emitting.
    for (int i = 0; i < bytes; ++i) asm_emit_byte(static_cast<std::uint8_t>(raw >> (8 * i)));
    return err::kOk;
}

AsmStatus Encoding::asm_emit_disp(const AsmOperand& op) {
    using namespace cls;
    switch (op.cls) {
    case kDsp8A0: case kDsp8A1: case kDsp8SB: case kAbs8:
        return asm_emit_value(op.value, 'B', Range::Unsigned);
    case kDsp8FB: return asm_emit_value(op.value, 'B', Range::Signed);
    case kDsp16A0: case kDsp16A1: case kDsp16SB: case kAbs16:
        return asm_emit_value(op.value, 'W', Range::Unsigned);
    case kDsp16FB: return asm_emit_value(op.value, 'W', Range::Signed);
    case kDsp24A0: case kDsp24A1: case kAbs24:
        return asm_emit_value(op.value, 'A', Range::Unsigned);
    // Operands without a displacement, such as registers, emit nothing and succeed, so callers
    // need not test for them.
    default: return err::kOk;
    }
}

void Encoding::asm_emit_quick(std::int32_t value, std::int32_t opcode, bool oneByte) {
    if (!oneByte) asm_emit_byte(static_cast<std::uint8_t>((opcode >> 8) & 0xFF));
    // Keeps the low four bits in two's complement, so -3 becomes 0xD. Callers check the value with
    // inQuickRange first, or the mask would cut it silently.
    asm_emit_byte(static_cast<std::uint8_t>((opcode & 0xFF) | (value & 0x0F)));
}

// A null operand counts as not indirect. Writes 0x41 for an indirect source, 0x09 for an indirect
// destination and 0x49 for both.
AsmStatus Encoding::indirectPrefix(const AsmOperand* source, const AsmOperand* destination) {
    const bool fromSource = source && source->indirect;
    const bool toDestination = destination && destination->indirect;
    if ((fromSource && !cls::isMemory(source->cls)) ||
        (toDestination && !cls::isMemory(destination->cls)))
        return err::kOperandType;
    if (!fromSource && !toDestination) return err::kOk;
    if (!row.indirectAllowed) return err::kIndirectIllegal;
    asm_emit_byte(fromSource && toDestination ? 0x49 : fromSource ? 0x41 : 0x09);
    return err::kOk;
}

bool sizeFits(char size, const AsmOperand& a, const AsmOperand* b) {
    auto each = [&](auto test) { return test(a.cls) && (!b || test(b->cls)); };
    switch (size) {
    case 'A':
    case 'L': return each([](std::int32_t c) { return !cls::isDataRegister(c); });
    case 'B':
        // Two address registers cannot be paired at byte size, though this rule lets one pass
        // beside another kind of operand.
        if (b && cls::isAddressRegister(a.cls) && cls::isAddressRegister(b->cls)) return false;
        return each([](std::int32_t c) { return !cls::isWordRegister(c) && !cls::isLongRegister(c); });
    case 'W':
        return each([](std::int32_t c) { return !cls::isByteRegister(c) && !cls::isLongRegister(c); });
    // An unset size fits nothing, so a default must be chosen before this is called.
    default: return false;
    }
}

bool inQuickRange(std::int32_t value, char size) {
    if (value >= -8 && value <= 7) return true;
    // The unsigned spellings of -8 to -1 are accepted too: 254 at byte size has the low bits 0xE,
    // the same as -2.
    if (size == 'B') return value >= 248 && value <= 255;
    if (size == 'W') return value >= 65528 && value <= 65535;
    return false;
}

}  // namespace qel::asm_::line
