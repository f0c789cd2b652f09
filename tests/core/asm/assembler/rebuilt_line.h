// Assembly source rebuilt from a structured decode, and the property that
// ties the line assembler to the decoder: shared by the round-trip test and
// its fuzz target.
//
// The rebuilt line writes the size, the format of the form the decoder
// identified and the width of every displacement, so it must assemble to
// exactly the decoded bytes. The listing text, which leaves those out, must
// assemble to an instruction that decodes to the same operation and values.
#pragma once

#include "core/api/asm.h"
#include "core/asm/assembler/word_tables.h"
#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel::asm_::line::test {

inline std::string number(std::int64_t value) { return std::to_string(value); }

inline std::string_view baseText(Base base) {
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

// `bitWidths`: the widths of bit operands (11, 19, 27) instead of 8, 16, 24.
inline std::string memoryText(const Operand& op, bool bitWidths) {
    const MemoryOperand& m = op.memory;
    std::string text;
    const int bits = m.base == Base::SP ? 0 : op.bytes * 8 + (bitWidths ? 3 : 0);
    const std::string width = bits ? ":" + number(bits) : "";
    if (m.base == Base::None) {
        text = number(static_cast<std::uint32_t>(m.displacement)) + width;
    } else {
        if (m.hasDisplacement) {
            const std::int64_t value = m.signedDisplacement ? m.displacement
                                                            : static_cast<std::uint32_t>(m.displacement);
            text = number(value) + width;
        }
        text += "[" + std::string(baseText(m.base)) + "]";
    }
    return m.indirect ? "[" + text + "]" : text;
}

inline std::string registerListText(std::int64_t mask) {
    static constexpr std::string_view kNames[] = {"R0", "R1", "R2", "R3", "A0", "A1", "SB", "FB"};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(mask & (1 << bit))) continue;
        if (!text.empty()) text += ",";
        text += kNames[bit];
    }
    return text;
}

// The format letter of the form the decoder identified.
inline char formOf(const Instruction& in) {
    switch (in.group) {
    case 36: return in.index == 4 ? 'Z' : in.index == 6 ? 'Q' : 'S';
    case 38: return in.index <= 7 ? 'S' : ' ';
    case 41: return 'Q';
    case 49: return in.index == 12 && in.size == 0 ? 'S' : 'G';  // ADD.L #imm8,SP
    default: return 'G';
    }
}

// Whether the mnemonic's specifier list offers the format for the size.
inline bool offersFormat(std::string_view word, char size, char format) {
    // These refuse every format although their lists name some.
    for (std::string_view refusing : {"BCLR", "BNOT", "BSET", "NOT", "POP", "PUSH"})
        if (word == refusing) return false;
    const AsmWordRow* row = findMnemonic(word);
    if (!row) return false;
    for (std::size_t i = 0; i + 1 < row->sizes.size(); i += 2)
        if (row->sizes[i] == size && row->sizes[i + 1] == format) return true;
    return false;
}

// ADDX, SUBX, CMPX and MOVX take a signed byte.
inline bool signedByteImmediate(const Instruction& in) {
    return in.mnemonic == Mnemonic::ADDX || in.mnemonic == Mnemonic::SUBX || in.mnemonic == Mnemonic::CMPX ||
           in.mnemonic == Mnemonic::MOVX;
}

// The line with explicit size, format and widths; nullopt when an operand
// cannot be written.
inline std::optional<std::string> rebuiltLine(const Instruction& in) {
    const std::string mnemonic(mnemonicText(in.mnemonic));
    const std::size_t dot = mnemonic.find('.');
    const std::string word = mnemonic.substr(0, dot);
    const char size = dot == std::string::npos ? ' ' : mnemonic[dot + 1];
    std::string line = mnemonic;
    const char format = formOf(in);
    if (format != ' ' && offersFormat(word, size, format)) line += std::string(":") + format;

    bool bitOperand = false;
    std::string operands;
    for (const Operand& op : in.operandList()) {
        std::string text;
        switch (op.kind) {
        case OperandKind::Invalid: return std::nullopt;
        case OperandKind::Register: text = registerText(op.reg); break;
        case OperandKind::Memory: text = memoryText(op, bitOperand); break;
        case OperandKind::Immediate:
            // The extended operations sign-extend their byte; they print it unsigned.
            text = "#" + number(signedByteImmediate(in) ? static_cast<std::int8_t>(op.value) : op.value);
            break;
        case OperandKind::Address: text = number(op.value); break;
        case OperandKind::BitNumber:
            text = number(op.value);
            bitOperand = true;
            break;
        case OperandKind::RegisterList: text = registerListText(op.value); break;
        }
        if (!operands.empty()) operands += ",";
        operands += text;
    }
    // The short BTST names no width: its format says the form.
    if (in.group == 36 && in.index == 5) {
        const std::size_t colon = operands.rfind(':');
        if (colon != std::string::npos) operands.erase(colon);
    }
    return operands.empty() ? line : line + " " + operands;
}

// The listing text with a 0 before each hexadecimal number that begins with
// a letter (the listing prints FFH, which the assembler reads as a name).
inline std::string assemblableListing(const Instruction& in) {
    const std::string text = instructionText(in, {});
    const std::size_t operandsFrom = std::min(text.find(' '), text.size());
    std::string out = text.substr(0, operandsFrom);
    for (std::size_t i = operandsFrom; i < text.size(); ++i) {
        const char c = text[i];
        const bool wordStart = !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
        if (wordStart && c >= 'A' && c <= 'F') {
            std::size_t j = i;
            while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j < text.size() && text[j] == 'H' &&
                (j + 1 == text.size() || !std::isalnum(static_cast<unsigned char>(text[j + 1]))))
                out += '0';
        }
        out += c;
    }
    return out;
}

inline std::optional<std::vector<std::uint8_t>> assembleAt(std::uint32_t address, const std::string& line) {
    std::uint8_t* code = nullptr;
    std::uint32_t length = 0;
    if (ASM_TranslateAsm(address, line.c_str(), &code, &length) != 1) return std::nullopt;
    return std::vector<std::uint8_t>(code, code + length);
}

// Same operation and the same operand values; immediates are compared in
// the operation's size (a quick -8 and a byte F8H are one value).
inline bool sameOperation(const Instruction& a, const Instruction& b) {
    if (a.mnemonic != b.mnemonic || a.operandCount != b.operandCount) return false;
    const std::string_view text = mnemonicText(a.mnemonic);
    const std::uint64_t mask = text.ends_with(".B") ? 0xFF : text.ends_with(".W") ? 0xFFFF : 0xFFFFFFFF;
    for (std::size_t i = 0; i < a.operandCount; ++i) {
        const Operand& x = a.operands[i];
        const Operand& y = b.operands[i];
        if (x.kind != y.kind) return false;
        switch (x.kind) {
        case OperandKind::Register:
            if (x.reg != y.reg) return false;
            break;
        case OperandKind::Memory:
            if (x.memory.base != y.memory.base || x.memory.indirect != y.memory.indirect ||
                x.memory.displacement != y.memory.displacement)
                return false;
            break;
        case OperandKind::Immediate:
            if ((static_cast<std::uint64_t>(x.value) & mask) != (static_cast<std::uint64_t>(y.value) & mask))
                return false;
            break;
        default:
            if (x.value != y.value) return false;
            break;
        }
    }
    return true;
}

}  // namespace qel::asm_::line::test
