// What every encoder shares: the line's scanner and operand reader, the code
// buffer and its emitters, field placement, the size and indirect checks.
#pragma once

#include "core/asm/assembler/asm_operand.h"
#include "core/asm/assembler/code_buffer.h"
#include "core/asm/assembler/operand_classes.h"
#include "core/asm/assembler/operand_reader.h"
#include "core/asm/assembler/word_row.h"

#include <cstdint>
#include <initializer_list>

namespace qel::asm_::line {

// How a value is range-checked before it is emitted: either reading, signed
// only, or unsigned only.
enum class Range : std::uint8_t { Either, Signed, Unsigned };

class Encoding {
public:
    Encoding(const AsmWordRow& row, char size, char format, std::uint32_t address,
             AsmScanner& scanner, OperandReader& reader, AsmCodeBuffer& code)
        : row(row), size(size), format(format), address(address), scanner(scanner),
          reader(reader), code(code) {}

    const AsmWordRow& row;
    const char size;    // size letter, blank when none was written
    const char format;  // format letter, blank when none was written
    const std::uint32_t address;
    AsmScanner& scanner;
    OperandReader& reader;
    AsmCodeBuffer& code;

    // The template at `index`, or kNoForm.
    OpcodeTemplate at(std::size_t index) const {
        return index < row.templates.size() ? row.templates[index] : kNoForm;
    }
    bool is(std::int32_t mnemonicCode) const { return row.code == mnemonicCode; }

    // Operand reading: the next operand, "," between, the end after the last.
    AsmOperand& operand() {
        scanner.asm_next_token();
        return reader.asm_general_operand();
    }
    AsmStatus comma() const {
        return scanner.token() == tok::kComma ? err::kOk : err::kCommaMissing;
    }
    AsmStatus end() const {
        return scanner.token() == tok::kEnd ? err::kOk : err::kCharactersAfter;
    }
    // Reads `count` operands into `out`: the first failure, or kOk.
    AsmStatus operands(std::initializer_list<AsmOperand**> out);

    // W bit of a two-byte template (bit 8) or of a one-byte one (bit 0).
    std::int32_t wordBit16() const { return size == 'W' ? 0x100 : 0; }
    std::int32_t wordBit8() const { return size == 'W' ? 1 : 0; }

    void asm_emit_byte(std::uint8_t byte) { code.emit(byte); }
    void asm_emit_word(std::int32_t opcode);
    AsmStatus asm_emit_value(std::int32_t value, char valueSize, Range range);
    AsmStatus asm_emit_disp(const AsmOperand& op);
    // The template with a 4-bit value merged into its low nibble.
    void asm_emit_quick(std::int32_t value, std::int32_t opcode, bool oneByte = false);
    // Checks the operands' indirect flags and emits the prefix they need.
    AsmStatus indirectPrefix(const AsmOperand* source, const AsmOperand* destination);
};

// Field placement of a general operand's class in an opcode.
constexpr std::int32_t sourceField(std::int32_t c) { return (c & 0x70) << 8 | (c & 0x0F) << 4; }
constexpr std::int32_t destinationField(std::int32_t c) { return (c & 0x70) << 5 | (c & 0x0F) << 6; }
constexpr std::int32_t shortField(std::int32_t c) { return (c & 0x180) >> 3; }

// Whether the operands fit the size letter (one or two operands).
bool sizeFits(char size, const AsmOperand& a, const AsmOperand* b = nullptr);
// Format Q's values: -8..7, and the unsigned spellings of -8..-1 for B and W.
bool inQuickRange(std::int32_t value, char size);
bool fitsRange(std::int32_t value, char valueSize, Range range);

}  // namespace qel::asm_::line
