/*
 * Renders a decoded instruction as one listing string: the status decides whether there is text at
 * all, then the padded mnemonic is followed by the operands in stored order. An operand's kind
 * selects one small formatter, and the numeric ones share the hexadecimal helpers. The label
 * lookup is passed down the whole way but matters only for address operands.
 */
#include "core/asm/instruction_text.h"

#include <cstdio>
#include <cstdlib>

namespace qel::asm_ {
namespace {

constexpr std::size_t kMnemonicColumn = 12;
constexpr std::size_t kNarrowMnemonicColumn = 10;
constexpr std::size_t kLabelChars = 8;

std::string hex(std::uint64_t value, int digits) {
    char text[24];
    // The width is a minimum: 1Fh with 4 digits gives 001F, while a larger value prints in full.
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string signedHex(std::int64_t value) {
    // The sign is written apart from the magnitude, so -16 reads -10H rather than a two's
    // complement pattern.
    const std::uint64_t magnitude =
        value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    return (value < 0 ? "-" : "") + hex(magnitude, 1) + "H";
}

std::string_view baseName(Base base) {
    switch (base) {
    case Base::A0: return "A0";
    case Base::A1: return "A1";
    case Base::SB: return "SB";
    case Base::FB: return "FB";
    case Base::SP: return "SP";
    case Base::None: break;
    }
    return "";
}

// A signed -2 on FB gives -2H[FB], and [-2H[FB]] when indirect; without a displacement A0 gives
// [A0]. In the unsigned forms the cast to 32 bits keeps a negative value from spreading to 16
// digits.
std::string memoryText(const MemoryOperand& memory) {
    std::string text;
    if (memory.base == Base::None) {
        text = hex(static_cast<std::uint32_t>(memory.displacement), memory.digits) + "H";
    } else {
        if (memory.hasDisplacement) {
            text = memory.signedDisplacement
                       ? signedHex(memory.displacement)
                       : hex(static_cast<std::uint32_t>(memory.displacement), memory.digits) + "H";
        }
        text += "[";
        text += baseName(memory.base);
        text += "]";
    }
    return memory.indirect ? "[" + text + "]" : text;
}

std::string immediateText(const Operand& operand) {
    switch (operand.style) {
    case NumberStyle::Hex:
        return "#" + hex(static_cast<std::uint64_t>(operand.value), operand.digits) + "H";
    case NumberStyle::SignedHex:
        return "#" + signedHex(operand.value);
    case NumberStyle::Decimal: {
        char text[32];
        // Padded with zeros to the operand's digits: 5 with 2 digits is #05.
        std::snprintf(text, sizeof text, "#%0*lld", operand.digits,
                      static_cast<long long>(operand.value));
        return text;
    }
    case NumberStyle::DecimalH:
        return "#" + std::to_string(operand.value) + "H";
    }
    return "???";
}

std::string addressText(std::uint32_t address, const LabelLookup& labels) {
    std::string text;
    // An unset lookup tests false; calling it would throw.
    if (labels) {
        if (auto label = labels(address)) text = label->substr(0, kLabelChars) + " ";
    }
    // Only the low 24 bits are printed, though the lookup above got the full value: 12345h gives
    // 012345H.
    return text + hex((address >> 16) & 0xFF, 2) + hex(address & 0xFFFF, 4) + "H";
}

std::string registerListText(std::int64_t mask) {
    static constexpr std::array<Register, 8> kOrder{Register::R0, Register::R1, Register::R2,
                                                    Register::R3, Register::A0, Register::A1,
                                                    Register::SB, Register::FB};
    std::string text;
    for (std::size_t bit = 0; bit < kOrder.size(); ++bit) {
        // Bit 0 comes first, so mask 81h gives R0,FB; an empty mask gives empty text.
        if (!(mask & (1 << bit))) continue;
        if (!text.empty()) text += ",";
        text += registerText(kOrder[bit]);
    }
    return text;
}

}  // namespace

std::string operandText(const Operand& operand, const LabelLookup& labels) {
    switch (operand.kind) {
    case OperandKind::Invalid: return "???";
    case OperandKind::Register: return std::string(registerText(operand.reg));
    case OperandKind::Memory: return memoryText(operand.memory);
    case OperandKind::Immediate: return immediateText(operand);
    case OperandKind::Address: return addressText(static_cast<std::uint32_t>(operand.value), labels);
    case OperandKind::BitNumber: return std::to_string(operand.value);
    case OperandKind::RegisterList: return registerListText(operand.value);
    }
    return "???";
}

std::string instructionText(const Instruction& instruction, const LabelLookup& labels) {
    switch (instruction.status) {
    case DecodeStatus::Truncated: return {};
    case DecodeStatus::Undefined:
    case DecodeStatus::BeyondTop: return "???";
    case DecodeStatus::Ok: break;
    }
    std::string text(mnemonicText(instruction.mnemonic));
    const std::size_t column = instruction.narrowMnemonic ? kNarrowMnemonicColumn : kMnemonicColumn;
    // Only ever lengthens, so a mnemonic is not cut; the blanks stay even without operands, as in
    // BRK followed by seven.
    if (text.size() < column) text.resize(column, ' ');
    bool first = true;
    for (const Operand& operand : instruction.operandList()) {
        if (!first) text += ",";
        text += operandText(operand, labels);
        first = false;
    }
    return text;
}

}  // namespace qel::asm_
