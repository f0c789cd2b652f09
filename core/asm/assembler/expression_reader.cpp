// Integer expressions: 32-bit wrap-around arithmetic over numbers and names.
#include "core/asm/assembler/operand_reader.h"

#include <limits>

namespace qel::asm_::line {
namespace {

// The lowest 32-bit value; divided by -1 it would give 2147483648, one more than the type holds.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The operators compute on unsigned values, where overflow wraps modulo 2^32, and convert back
// here; signed overflow would be undefined. 0x7FFFFFFF + 1 comes out as -2147483648.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Declared ahead because the two shifts call each other when a count is negative.
std::int32_t shiftLeft(std::int32_t value, std::int64_t count);

// Arithmetic: a count of 32 or more leaves only the sign.
std::int32_t shiftRight(std::int32_t value, std::int64_t count) {
    // The count is 64 bits wide, so negating even -2147483648 cannot overflow.
    if (count < 0) return shiftLeft(value, -count);
    if (count >= 32) return value < 0 ? -1 : 0;
    return value >> count;
}

std::int32_t shiftLeft(std::int32_t value, std::int64_t count) {
    if (count < 0) return shiftRight(value, -count);
    // Shifting a 32-bit value by its full width or more is undefined in C++, so the emptied result
    // is given outright.
    if (count >= 32) return 0;
    return wrap(static_cast<std::uint32_t>(value) << count);
}

// Operator levels from the loosest; each level's operators by token code.
bool atLevel(int level, std::int32_t token) {
    // Bar and caret share a level and so group from the left: 1 | 3 ^ 1 is (1 | 3) ^ 1 = 2, where
    // C would give 3.
    switch (level) {
    case 0: return token == tok::kBar || token == tok::kCaret;
    case 1: return token == tok::kAmpersand;
    case 2: return token == tok::kShiftLeft || token == tok::kShiftRight;
    case 3: return token == tok::kPlus || token == tok::kMinus;
    default: return token == tok::kStar || token == tok::kSlash || token == tok::kPercent;
    }
}
// Must equal the number of levels in atLevel, since binary hands this level to unary.
constexpr int kLevels = 5;

AsmStatus apply(std::int32_t token, std::int32_t left, std::int32_t right, std::int32_t& result) {
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (token) {
    case tok::kBar: result = wrap(l | r); break;
    case tok::kCaret: result = wrap(l ^ r); break;
    case tok::kAmpersand: result = wrap(l & r); break;
    case tok::kShiftLeft: result = shiftLeft(left, right); break;
    case tok::kShiftRight: result = shiftRight(left, right); break;
    case tok::kPlus: result = wrap(l + r); break;
    case tok::kMinus: result = wrap(l - r); break;
    case tok::kStar: result = wrap(l * r); break;
    // Both refusals come before the division, which would be undefined for them. The quotient
    // truncates towards zero: -7 / 2 is -3 and -7 % 2 is -1.
    case tok::kSlash:
    case tok::kPercent:
        if (right == 0) return err::kDivisionByZero;
        // The one quotient that does not fit in 32 bits.
        if (left == kMin && right == -1) return err::kOutOfRange;
        result = token == tok::kSlash ? left / right : left % right;
        break;
    default: break;
    }
    return err::kOk;
}

}  // namespace

// The caller must already have read the expression's first token. On success the scanner stands on
// the first token that does not belong to it, which the caller has to check; on failure the value
// is 0.
AsmStatus OperandReader::asm_eval_expr(std::int32_t& value) {
    value = 0;
    std::int32_t result = 0;
    const AsmStatus status = binary(0, result);
    if (status == err::kOk) value = result;
    return status;
}

// Each level takes its operands from the next tighter one and folds its own operators from the
// left. For 2 + 3 * 4, level 3 reads 2, level 4 returns 12 as the right side, and the sum is 14;
// 10 - 4 - 3 gives 3.
AsmStatus OperandReader::binary(int level, std::int32_t& value) {
    if (level == kLevels) return unary(value);
    if (AsmStatus s = binary(level + 1, value)) return s;
    while (atLevel(level, scanner_.token())) {
        const std::int32_t op = scanner_.token();
        scanner_.asm_next_token();
        std::int32_t right = 0;
        if (AsmStatus s = binary(level + 1, right)) return s;
        if (AsmStatus s = apply(op, value, right, value)) return s;
    }
    return err::kOk;
}

AsmStatus OperandReader::unary(std::int32_t& value) {
    const std::int32_t token = scanner_.token();
    if (token != tok::kPlus && token != tok::kMinus && token != tok::kTilde) return primary(value);
    scanner_.asm_next_token();
    // Recursion applies stacked signs from the inside out: -~0 first makes -1, then 1.
    if (AsmStatus s = unary(value)) return s;
    const auto v = static_cast<std::uint32_t>(value);
    if (token == tok::kMinus) value = wrap(0u - v);
    else if (token == tok::kTilde) value = wrap(~v);
    return err::kOk;
}

AsmStatus OperandReader::primary(std::int32_t& value) {
    switch (scanner_.token()) {
    case tok::kLeftParen:
        scanner_.asm_next_token();
        // Parentheses restart at the loosest level, so any operator may stand inside them.
        if (AsmStatus s = binary(0, value)) return s;
        if (scanner_.token() != tok::kRightParen) return err::kParenMissing;
        scanner_.asm_next_token();
        return err::kOk;
    case tok::kNumber:
        value = scanner_.value();
        scanner_.asm_next_token();
        return err::kOk;
    case tok::kName: {
        const auto found = symbols_.findSymbol(kSymbolsFirst, std::string(scanner_.tokenText()));
        if (!found) return err::kUndefinedSymbol;
        // A value above 0x7FFFFFFF keeps its bits and turns negative.
        value = static_cast<std::int32_t>(*found);
        scanner_.asm_next_token();
        return err::kOk;
    }
    case tok::kString: return err::kStringInExpression;
    case tok::kError:
        return scanner_.literalBase() != 0 ? err::kOutOfRange : err::kExpressionSyntax;
    case tok::kUnterminated:
        return scanner_.literal().empty() ? err::kExpressionSyntax : err::kOutOfRange;
    case tok::kEnd: return err::kExpressionIncomplete;
    default: return err::kExpressionSyntax;
    }
}

}  // namespace qel::asm_::line
