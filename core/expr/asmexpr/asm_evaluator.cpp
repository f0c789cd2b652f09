/*
 * Parses and computes in one pass, with no tree in between. run loads the first token and enters
 * level, which handles the binary operators by recursing down to unary and primary; brackets lead
 * back up to the starting level. The shared state is token_, the one token of lookahead: a parsing
 * function starts on its first token and, when it succeeds, leaves the token after its last. An
 * error clears ok_ while parsing goes on with substitute values, so a result counts only with ok
 * set.
 */
#include "core/expr/asmexpr/asm_evaluator.h"

#include "core/expr/asmexpr/asm_errors.h"
#include "core/expr/asmexpr/asm_number.h"
#include "core/expr/asmexpr/register_names.h"
#include "core/target/error_state.h"

#include <array>
#include <cctype>

namespace qel::core::expr::asmexpr {

namespace {

using K = AsmTokenKind;

// Quotient used after a division by zero, so that the evaluation can continue; ok_ is already
// false by then.
constexpr std::uint32_t kDivideByZeroValue = 0x7FFF;

// Words starting this way are read as numbers or registers and are not looked up as symbols.
bool startsWithDigitAtOrPercent(const std::string& w) {
    const char c = w.empty() ? '\0' : w.front();
    return std::isdigit(static_cast<unsigned char>(c)) || c == '@' || c == '%';
}

}  // namespace

// Later calls do nothing once ok_ is false. Code that clears ok_ directly relies on this to keep
// an error the environment has already set.
void AsmEvaluator::raise(std::uint32_t error, std::string_view text) {
    if (!ok_) return;
    ok_ = false;
    // Only the errors that name something fill the parameter slot.
    if (text.empty())
        errorState().raise(error);
    else
        errorState().raise(error, text);
}

void AsmEvaluator::advance() {
    // A token can be Unaccepted without an error number, as a lone "!" is; it is refused later,
    // where an operand or the end was expected.
    token_ = scanner_.next();
    // Errors found while reading a primary are raised when it is valued.
    if (token_.kind == K::Unaccepted && token_.error) raise(token_.error, token_.errorText);
}

// The first token must be loaded before level looks at it. Whatever level leaves unread is an
// error: in "1 2" the 2 remains and raises kIllegal. So does an operator that belongs above
// startLevel.
AsmEvaluation AsmEvaluator::run() {
    advance();
    const std::uint32_t value = level(settings_.startLevel);
    if (token_.kind != K::End && token_.kind != K::LineEnd) raise(err::kIllegal);
    return {ok_, value};
}

std::uint32_t AsmEvaluator::level(int n) {
    if (n <= 0) return primary();
    if (n == 1) return unary();
    // Operands come from the next tighter level and the loop folds them from the left: 10 - 4 - 3
    // goes 10, 6, 3. In 2 + 3 * 4, level 3 holds 2 and gets 12 from level 2, giving 14.
    std::uint32_t v = level(n - 1);
    for (;;) {
        const K op = token_.kind;
        const bool here = (n == 7 && (op == K::Equal || op == K::NotEqual || op == K::Less ||
                                      op == K::LessEqual || op == K::Greater ||
                                      op == K::GreaterEqual)) ||
                          (n == 6 && (op == K::Or || op == K::Xor)) ||
                          (n == 5 && op == K::And) ||
                          (n == 4 && (op == K::ShiftLeft || op == K::ShiftRight)) ||
                          (n == 3 && (op == K::Plus || op == K::Minus)) ||
                          (n == 2 && (op == K::Multiply || op == K::Divide));
        if (!here) break;
        advance();
        const std::uint32_t r = level(n - 1);
        switch (op) {
            // Comparisons give 1 or 0 and are unsigned, so -1 < 1 gives 0.
            case K::Equal: v = v == r; break;
            case K::NotEqual: v = v != r; break;
            case K::Less: v = v < r; break;
            case K::LessEqual: v = v <= r; break;
            case K::Greater: v = v > r; break;
            case K::GreaterEqual: v = v >= r; break;
            case K::Or: v |= r; break;
            case K::Xor: v ^= r; break;
            case K::And: v &= r; break;
            // A C++ shift by 32 or more is undefined, so the count is taken modulo 32: shifting by
            // 33 shifts by 1.
            case K::ShiftLeft: v <<= (r % 32); break;
            case K::ShiftRight: v >>= (r % 32); break;
            case K::Plus: v += r; break;
            case K::Minus: v -= r; break;
            case K::Multiply: v *= r; break;
            default:
                if (r == 0) {
                    raise(err::kDivideByZero);
                    v = kDivideByZeroValue;
                } else {
                    v /= r;
                }
        }
    }
    // Inside brackets this comes before the missing-bracket error, so a single "=" is reported as
    // kIllegal.
    if (n == 7 && token_.kind == K::Assign) raise(err::kIllegal);
    return v;
}

// Takes one sign at most, as its operand is a primary: "2 - -3" is accepted, while "--3" raises
// kIllegal.
std::uint32_t AsmEvaluator::unary() {
    const K op = token_.kind;
    if (op != K::Plus && op != K::Minus && op != K::Complement) return primary();
    advance();
    const std::uint32_t v = primary();
    if (op == K::Minus) return 0u - v;
    return op == K::Complement ? ~v : v;
}

std::uint32_t AsmEvaluator::primary() {
    std::uint32_t v = 0;
    switch (token_.kind) {
        case K::LeftParen:
        // bracketed moves past its own closing bracket, so the shared advance below must be
        // skipped.
        case K::LeftBracket: return bracketed();
        case K::Word: v = wordValue(); break;
        case K::MacroVariable:
            if (const auto found = macros_.find(token_.text)) v = *found;
            else raise(err::kNoMacro, token_.text);
            break;
        case K::Constant:
            if (token_.error) raise(token_.error, token_.errorText);
            v = token_.value;
            break;
        case K::Line: v = lineValue(); break;
        // The token stays in place for level to go on with: "*5" raises kIllegal, then continues
        // as 0 * 5.
        default: raise(err::kIllegal); return 0;
    }
    advance();
    return v;
}

std::uint32_t AsmEvaluator::bracketed() {
    const bool memoryRead = token_.kind == K::LeftBracket;
    // Counts open brackets of both kinds to bound the recursion; each way out that entered here
    // takes its count back.
    if (++depth_ > kMaxDepth) {
        // Too deep to follow: the rest of the text is given up, not recursed into.
        raise(err::kIllegal);
        scanner_.skipToEnd();
        token_ = AsmToken{};
        --depth_;
        return 0;
    }
    advance();
    std::uint32_t v = level(settings_.startLevel);
    --depth_;
    if (!memoryRead) {
        if (token_.kind != K::RightParen) {
            raise(err::kNoRightBracket);
            return v;
        }
        advance();
        return v;
    }
    if (token_.kind != K::RightBracket) {
        raise(err::kIllegal);
        return 0;
    }
    // The suffix must be read while the scanner still stands right after "]". Calling advance
    // first would turn ".W" into a token.
    const std::size_t size = scanner_.sizeSuffix();
    if (size == 0) raise(err::kBadIndirection);
    v = size ? [&] {
        std::array<std::uint8_t, 4> bytes{};
        // After an error nothing of the target is read.
        if (!ok_) return 0u;
        if (!env_.readMemory(v, std::span(bytes.data(), size))) {
            // The failed read has set its own error, so ok_ is cleared without raising another.
            ok_ = false;
            return 0u;
        }
        std::uint32_t read = 0;
        // Assembles little-endian bytes from the highest down: 34 12 becomes 0x1234.
        for (std::size_t i = size; i-- > 0;) read = read << 8 | bytes[i];
        return read;
    }()
             : 0;
    advance();
    return v;
}

std::uint32_t AsmEvaluator::wordValue() {
    const std::string& w = token_.text;
    if (w.size() > 1 && w[0] == '%') {
        if (const auto number = registerNumber(std::string_view(w).substr(1)))
            if (const auto value = env_.reg(*number)) return *value;
    }
    // A name is tried as a symbol before it is tried as a number, so with radix 16 a symbol "abc"
    // hides the number 0xABC; "0abc" goes straight to conversion.
    if (!startsWithDigitAtOrPercent(w)) {
        if (const auto value = env_.symbol(w, settings_.symbolsFirst)) return *value;
        const ConvertedNumber n = convertNumber(w, settings_.radix);
        if (n.kind == ConvertedNumber::Kind::Number) return n.value;
        // After this raise the kNoSymbol below has no effect, so the conversion error is the one
        // kept.
        if (n.kind == ConvertedNumber::Kind::Failed) raise(n.error);
        raise(err::kNoSymbol, w);
        return 0;
    }
    const ConvertedNumber n = convertNumber(w, settings_.radix);
    if (n.kind == ConvertedNumber::Kind::Number) return n.value;
    raise(n.kind == ConvertedNumber::Kind::Failed ? n.error : err::kBadNumber);
    return 0;
}

std::uint32_t AsmEvaluator::lineValue() {
    if (token_.error) {
        raise(token_.error);
        return 0;
    }
    if (const auto address = env_.lineAddress(token_.file, token_.value & 0xFFFF)) return *address;
    ok_ = false;  // the line table has set its error
    return 0;
}

}  // namespace qel::core::expr::asmexpr
