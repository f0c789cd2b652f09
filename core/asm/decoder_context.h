// What the group decoders share: the opcode's fields, the cursor positioned
// after the opcode, and the instruction being built.
#pragma once

#include "core/asm/byte_cursor.h"
#include "core/asm/operand_reader.h"

#include <cstdint>
#include <initializer_list>

namespace qel::asm_::detail {

// The bits of W at the given positions, the first position the least
// significant bit of the result.
constexpr int bitField(std::uint16_t w, std::initializer_list<int> positions) {
    int value = 0;
    int shift = 0;
    for (int position : positions) value |= ((w >> position) & 1) << shift++;
    return value;
}

// The destination mode D of most groups: W6, W7, W9, W10, W11.
constexpr int destinationField(std::uint16_t w) { return bitField(w, {6, 7, 9, 10, 11}); }
// The 5-bit source mode: W4, W5, W12, W13, W14.
constexpr int sourceField(std::uint16_t w) { return bitField(w, {4, 5, 12, 13, 14}); }

struct Opcode {
    Prefix prefix = Prefix::None;
    int length = 0;  // 1, 2 or 3
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    std::uint8_t b3 = 0;
    std::uint16_t w = 0;  // the word the fields are taken from
    std::uint32_t address = 0;  // address of the first opcode byte
};

// How a group decoder judged the instruction.
enum class Verdict {
    Defined,
    // Undefined: its length is the prefix and opcode bytes.
    Undefined,
    // Undefined, but only known after reading operand bytes, which count.
    UndefinedAfterOperands,
};

struct DecodeContext {
    ByteCursor& cursor;
    Instruction& instruction;
    Opcode opcode;

    bool destinationIndirect() const {
        return opcode.prefix == Prefix::Destination || opcode.prefix == Prefix::Both;
    }
    bool sourceIndirect() const {
        return opcode.prefix == Prefix::Source || opcode.prefix == Prefix::Both;
    }
    void add(const Operand& operand) {
        if (instruction.operandCount < instruction.operands.size())
            instruction.operands[instruction.operandCount++] = operand;
    }
    void setFields(int index, int size, int source, int destination) {
        instruction.index = static_cast<std::uint8_t>(index);
        instruction.size = static_cast<std::uint8_t>(size);
        instruction.source = static_cast<std::int8_t>(source);
        instruction.destination = static_cast<std::int8_t>(destination);
    }
    void branchTo(const Operand& target) {
        instruction.branchTarget = static_cast<std::uint32_t>(target.value);
        add(target);
    }
};

// The operand class and the immediate of an operation whose size bit is 0
// for a byte and 1 for a word.
inline OperandClass bySize(int size) { return size ? OperandClass::Word : OperandClass::Byte; }
inline Operand sizedImmediate(ByteCursor& cursor, int size) {
    const int bytes = size ? 2 : 1;
    return readImmediate(cursor, bytes, NumberStyle::Hex, bytes * 2);
}

constexpr bool isRegisterPair(int mode) { return mode == 2 || mode == 3; }
// Modes with no operand in classes without R0H/R1H columns.
constexpr bool isHighOrNone(int mode) { return mode == 16 || mode == 17 || mode >= 20; }

// Step 4: the group of an opcode (36-53), or 0 when the opcode is undefined.
int classifyGroup(const Opcode& opcode);

// One decoder per instruction group; each fills the instruction's fields,
// mnemonic and operands.
Verdict decodeGroup36(DecodeContext& context);
Verdict decodeGroup37(DecodeContext& context);
Verdict decodeGroup38(DecodeContext& context);
Verdict decodeGroup39(DecodeContext& context);
Verdict decodeGroup40(DecodeContext& context);
Verdict decodeGroup41(DecodeContext& context);
Verdict decodeGroup42(DecodeContext& context);
Verdict decodeGroup43(DecodeContext& context);
Verdict decodeGroup44(DecodeContext& context);
Verdict decodeGroup45(DecodeContext& context);
Verdict decodeGroup46(DecodeContext& context);
Verdict decodeGroup47(DecodeContext& context);
Verdict decodeGroup48(DecodeContext& context);
Verdict decodeGroup49(DecodeContext& context);
Verdict decodeGroup50(DecodeContext& context);
Verdict decodeGroup51(DecodeContext& context);
Verdict decodeGroup52(DecodeContext& context);
Verdict decodeGroup53(DecodeContext& context);

}  // namespace qel::asm_::detail
