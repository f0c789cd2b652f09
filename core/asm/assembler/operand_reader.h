// Integer expressions, general operands and bit operands, read from the
// scanner's tokens with names resolved at once.
#pragma once

#include "core/asm/assembler/asm_operand.h"
#include "core/asm/assembler/asm_scanner.h"
#include "core/asm/assembler/line_symbols.h"

namespace qel::asm_::line {

class OperandReader {
public:
    OperandReader(AsmScanner& scanner, LineSymbols& symbols, OperandPool& pool)
        : scanner_(scanner), symbols_(symbols), pool_(pool) {}

    // Evaluates the expression that starts at the current token and leaves
    // the first token after it current. On failure the value is 0.
    AsmStatus asm_eval_expr(std::int32_t& value);
    // Reads the operand that starts at the current token; the token after it
    // is left current. The record's error tells failure.
    AsmOperand& asm_general_operand();
    // Reads a bit operand that begins at scan position `start`, for an
    // instruction with the format letter `format`.
    AsmOperand& asm_bit_operand(std::size_t start, char format);

private:
    AsmStatus binary(int level, std::int32_t& value);
    AsmStatus unary(std::int32_t& value);
    AsmStatus primary(std::int32_t& value);

    AsmStatus readGeneral(AsmOperand& op, int depth);
    AsmStatus readBracket(AsmOperand& op, int depth);
    AsmStatus readMemory(AsmOperand& op);
    AsmStatus readWidth(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t& width);
    AsmStatus closeBracket();

    AsmStatus readBit(AsmOperand& op, std::size_t start, char format);
    AsmStatus bitBase(AsmOperand& op, char format, bool inBrackets, bool fromSymbol);

    AsmScanner& scanner_;
    LineSymbols& symbols_;
    OperandPool& pool_;
};

}  // namespace qel::asm_::line
