// The failures of the line assembler. The internal code of a failure is the
// error number the caller finally sees, so no translation sits between the
// encoders and the error state; only kAlreadyReported keeps the number that
// the symbol tables set themselves.
#pragma once

#include <cstdint>

namespace qel::asm_::line {

using AsmStatus = std::uint32_t;

namespace err {
inline constexpr AsmStatus kOk = 0;
// A symbol-table store failed and left its own error number in place.
inline constexpr AsmStatus kAlreadyReported = 55;

inline constexpr AsmStatus kAddressOutOfRange = 26000;      // "Address value is out of range."
inline constexpr AsmStatus kSyntax = 26001;                 // "Description of Assembly language is illegal."
inline constexpr AsmStatus kAddressingMode = 26005;         // "Addressing mode specified is not appropriate."
inline constexpr AsmStatus kBitSymbolInExpression = 26008;  // "Bit-symbol is in expression."
inline constexpr AsmStatus kSameItems = 26011;              // "Same items are multiple specified."
inline constexpr AsmStatus kCharactersAfter = 26013;        // "Characters exist in expression."
inline constexpr AsmStatus kFormat = 26014;                 // "Format specified is not appropriate."
inline constexpr AsmStatus kSymbolDefinition = 26015;       // "Invalid symbol definition."
inline constexpr AsmStatus kReservedWordInOperand = 26016;  // "Invalid reserved word exist in operand."
inline constexpr AsmStatus kReservedWordMissing = 26018;    // "Reserved word is missing."
inline constexpr AsmStatus kNoSpaceAfterWord = 26019;       // "No space after mnemonic or directive."
inline constexpr AsmStatus kOperandSize = 26024;            // "Operand size is not appropriate."
inline constexpr AsmStatus kOperandType = 26025;            // "Operand type is not appropriate."
inline constexpr AsmStatus kSizeOrFormat = 26031;           // "Size or format specified is not appropriate."
inline constexpr AsmStatus kSizeMissing = 26032;            // "Size specified is missing."
inline constexpr AsmStatus kStringInExpression = 26033;     // "String value exist in expression."
inline constexpr AsmStatus kRegisterAsLabel = 26034;        // "Symbol is missing."
inline constexpr AsmStatus kMultipleDefined = 26035;        // "Symbol is multiple defined."
inline constexpr AsmStatus kSymbolMissing = 26036;          // "Symbol is missing."
inline constexpr AsmStatus kBitNameTaken = 26037;           // "Symbol is multiple defined."
inline constexpr AsmStatus kInvalidOperand = 26038;         // "Invalid operand exist in instruction."
inline constexpr AsmStatus kExpressionSyntax = 26039;       // "Syntax error in expression."
inline constexpr AsmStatus kInvalidBitOperand = 26040;      // "Invalid operand exist in instruction."
inline constexpr AsmStatus kExpressionIncomplete = 26041;   // "Operand expression is not completed."
inline constexpr AsmStatus kTooManyOperands = 26042;        // "Too many operand."
inline constexpr AsmStatus kTooManyData = 26043;            // "Too many operand data."
inline constexpr AsmStatus kUndefinedSymbol = 26044;        // "Undefined symbol exist."
inline constexpr AsmStatus kOutOfRange = 26045;             // "Value is out of range."
inline constexpr AsmStatus kDivisionByZero = 26046;         // "Division by zero."
inline constexpr AsmStatus kHashMissing = 26048;            // "'#' is missing."
inline constexpr AsmStatus kCommaMissing = 26049;           // "',' is missing."
inline constexpr AsmStatus kBracketMissing = 26050;         // "']' is missing."
inline constexpr AsmStatus kParenMissing = 26051;           // "')' is missing."
inline constexpr AsmStatus kDirectiveNotAllowed = 26053;    // "Invalid operand exist in instruction."
inline constexpr AsmStatus kRightQuoteMissing = 26055;      // "Right quote is missing."
inline constexpr AsmStatus kIndirectIllegal = 26070;        // "The indirect addressing you expressed is illegal."
}  // namespace err

}  // namespace qel::asm_::line
