/*
 * Cuts an expression into tokens, one for each call of next(), which skips blanks and picks a
 * scanner by the first character. The length helpers measure how much text at a position fits one
 * rule and give 0 when it does not fit. The scanners compare these lengths, take the longest and
 * settle ties by the order of their tests. pos_ is moved past the spelling even when the token
 * reports an error. Names, scopes and strings draw on one count of saved texts, which next() does
 * not reset.
 */
#include "core/expr/lexer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/expr/lexer_spellings.h"

namespace qel::core::expr {
namespace {

constexpr char kEndMark = '\xFF';

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isWordChar(char c) { return isLetter(c) || isDigit(c); }
// The cast matters where char is signed: byte 0xE9 would be negative there and never reach 0x80.
bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Length of the run of characters from pos that satisfy pred.
template <class Pred>
std::size_t runLength(std::string_view s, std::size_t pos, Pred pred) {
    // A pos at or past the end gives 0, so callers may pass pos + 1 without a check.
    std::size_t n = 0;
    while (pos + n < s.size() && pred(s[pos + n])) ++n;
    return n;
}

bool startsWith(std::string_view s, std::size_t pos, std::string_view what) {
    // substr throws when pos lies beyond the end, so callers must keep pos at most s.size(). Near
    // the end it returns a shorter piece, which then does not match.
    return s.substr(pos, what.size()) == what;
}

// An identifier: [A-Za-z_][A-Za-z0-9_]* or ~[A-Za-z0-9_]+; 0 when none.
std::size_t identifierLength(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return 0;
    if (isLetter(s[pos])) return 1 + runLength(s, pos + 1, isWordChar);
    if (s[pos] == '~') {
        const std::size_t n = runLength(s, pos + 1, isWordChar);
        // A "~" with no word character after it is no name and is left to the fixed spellings.
        return n ? 1 + n : 0;
    }
    return 0;
}

// A scope prefix: optional "::", then one or more names each followed by
// "::"; the names are ~?[A-Za-z_][A-Za-z0-9_]* or ~[A-Za-z0-9_]*. 0 when none.
std::size_t scopeLength(std::string_view s, std::size_t pos) {
    std::size_t j = pos;
    // A lone "::" still gives 0, because matched changes only after a name; scanWord counts those
    // two characters itself.
    if (startsWith(s, j, "::")) j += 2;
    std::size_t matched = 0;
    for (;;) {
        std::size_t k = j;
        if (k < s.size() && s[k] == '~') {
            k += 1 + runLength(s, k + 1, isWordChar);
        } else if (k < s.size() && isLetter(s[k])) {
            k += 1 + runLength(s, k + 1, isWordChar);
        } else {
            break;
        }
        // A name without "::" after it is not part of the prefix: "A::B::c" gives 6 and leaves c
        // for the next token.
        if (!startsWith(s, k, "::")) break;
        j = k + 2;
        matched = j - pos;
    }
    return matched;
}

// [0-9]*\.[0-9]+
std::size_t decimalFloatLength(std::string_view s, std::size_t pos) {
    const std::size_t whole = runLength(s, pos, isDigit);
    // "1." gives 0 here, so the 1 becomes an integer and the dot a token of its own.
    if (pos + whole >= s.size() || s[pos + whole] != '.') return 0;
    const std::size_t fraction = runLength(s, pos + whole + 1, isDigit);
    return fraction ? whole + 1 + fraction : 0;
}

// [0-9]*\.?[0-9]*[Ee][+-]?[0-9]+
std::size_t exponentFloatLength(std::string_view s, std::size_t pos) {
    std::size_t j = pos + runLength(s, pos, isDigit);
    if (j < s.size() && s[j] == '.') ++j;
    j += runLength(s, j, isDigit);
    if (j >= s.size() || (s[j] != 'e' && s[j] != 'E')) return 0;
    ++j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exponent = runLength(s, j, isDigit);
    // "12.5e-3" gives 7, while "1e" gives 0 because the exponent has no digits.
    return exponent ? j + exponent - pos : 0;
}

// Rules 5-7: decimal, octal or hexadecimal; 0 when none.
std::size_t integerLength(std::string_view s, std::size_t pos) {
    if (pos >= s.size() || !isDigit(s[pos])) return 0;
    if (s[pos] != '0') return runLength(s, pos, isDigit);
    // Without a hexadecimal digit after the x, only the zero is taken: "0xg" gives 1. In the same
    // way "08" gives 1, since 8 is not octal.
    if (pos + 2 < s.size() && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
        const std::size_t hex = runLength(s, pos + 2, isHex);
        if (hex) return 2 + hex;
    }
    return 1 + runLength(s, pos + 1, isOctal);
}

std::size_t fixedLength(std::string_view s, std::size_t pos) {
    // Word ends are not checked: "integer" gives 3 for int. scanWord relies on the identifier
    // length, here 7, being longer.
    std::size_t best = 0;
    for (std::string_view f : kFixedSpellings)
        if (f.size() > best && startsWith(s, pos, f)) best = f.size();
    for (std::string_view k : kKeywords)
        if (k.size() > best && startsWith(s, pos, k)) best = k.size();
    return best;
}

}  // namespace

// find gives npos when there is no end mark, and the minimum then keeps the whole text. text_ is a
// view into owned_, so owned_ must stay declared before it.
Lexer::Lexer(std::string_view text, TypedefTest isTypedef)
    : owned_(text.substr(0, std::min(text.find(kEndMark), text.size()))),
      text_(owned_),
      isTypedef_(std::move(isTypedef)) {}

// Takes one of the kTextSlots slots; once they are used up the count stays and every call fails
// until resetTexts().
bool Lexer::saveText() {
    if (savedTexts_ >= kTextSlots) return false;
    ++savedTexts_;
    return true;
}

Token Lexer::next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ >= text_.size()) return Token{};
    const char c = text_[pos_];
    if (c == '\n') {
        ++pos_;
        return Token{TokenKind::Newline, {}, 0, 0.0};
    }
    if (c == '"') {
        // Stopping at a newline too keeps a string within its line. A quote that is not closed
        // there falls through to scanFixed and comes out as a single Other character.
        const std::size_t close = text_.find_first_of("\"\n", pos_ + 1);
        if (close != std::string_view::npos && text_[close] == '"') {
            // The token keeps both quotes, so an empty string has a spelling of two characters. A
            // backslash does not protect a quote.
            Token t{TokenKind::String, std::string(text_.substr(pos_, close + 1 - pos_)), 0, 0.0};
            pos_ = close + 1;
            if (!saveText()) return Token{TokenKind::TooManyTexts, {}, 0, 0.0};
            return t;
        }
    }
    // Exactly one character between the quotes: 'A' gives 65. The cast keeps a high byte positive,
    // so 0xE9 gives 233.
    if (c == '\'' && pos_ + 2 < text_.size() && text_[pos_ + 1] != '\'' &&
        text_[pos_ + 1] != '\n' && text_[pos_ + 2] == '\'') {
        Token t{TokenKind::Integer, {}, static_cast<unsigned char>(text_[pos_ + 1]), 0.0};
        pos_ += 3;
        // A character constant needs a free slot but does not use one up.
        if (savedTexts_ >= kTextSlots) return Token{TokenKind::TooManyTexts, {}, 0, 0.0};
        return t;
    }
    if (isHigh(c)) {
        ++pos_;
        return Token{TokenKind::HighByte, {}, 0, 0.0};
    }
    if (isDigit(c) || c == '.') return scanNumberOrDot();
    if (isLetter(c) || c == '~' || c == ':') return scanWord();
    return scanFixed();
}

Token Lexer::scanNumberOrDot() {
    const std::size_t fixed = fixedLength(text_, pos_);
    const std::size_t integer = integerLength(text_, pos_);
    const std::size_t decimal = decimalFloatLength(text_, pos_);
    const std::size_t exponent = exponentFloatLength(text_, pos_);
    // For "1.5" the integer rule gives 1 and the decimal rule 3, so one floating token results;
    // for ".*" the fixed spelling wins with 2.
    const std::size_t longest = std::max({fixed, integer, decimal, exponent});
    if (longest == 0) return scanFixed();
    const std::string_view spelling = text_.substr(pos_, longest);
    pos_ += longest;
    if (longest == fixed) return Token{TokenKind::Fixed, std::string(spelling), 0, 0.0};
    if (longest == integer) {
        std::uint64_t value = 0;
        int base = 10;
        std::string_view digits = spelling;
        // The size test leaves a single "0" decimal; "010" becomes 8 and "0x10" becomes 16.
        if (spelling.size() > 1 && spelling[0] == '0') {
            if (spelling[1] == 'x' || spelling[1] == 'X') {
                base = 16;
                digits.remove_prefix(2);
            } else {
                base = 8;
            }
        }
        for (char d : digits) {
            // Setting bit 0x20 turns an upper-case letter into lower case, so both F and f give
            // 15.
            const int v = isDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
            // Testing after each digit keeps value within 32 bits before the next multiplication,
            // so the 64-bit sum cannot wrap. 4294967295 passes and 4294967296 is a BadNumber.
            if (value > 0xFFFFFFFFull) return Token{TokenKind::BadNumber, {}, 0, 0.0};
        }
        return Token{TokenKind::Integer, {}, static_cast<std::uint32_t>(value), 0.0};
    }
    double value = 0.0;
    std::from_chars(spelling.data(), spelling.data() + spelling.size(), value);
    return Token{TokenKind::Floating, {}, 0, value};
}

Token Lexer::scanWord() {
    const std::size_t fixed = fixedLength(text_, pos_);
    const std::size_t identifier = identifierLength(text_, pos_);
    const std::size_t scope = std::max(startsWith(text_, pos_, "::") ? std::size_t{2} : 0,
                                       scopeLength(text_, pos_));
    const std::size_t exponent = exponentFloatLength(text_, pos_);
    // "e5" fits the identifier and the exponent rule with 2 each and becomes a name, because names
    // are tested first. "e+5" fits the exponent rule with 3 against 1.
    const std::size_t longest = std::max({fixed, identifier, scope, exponent});
    if (longest == 0) return scanFixed();
    const std::string_view spelling = text_.substr(pos_, longest);
    pos_ += longest;
    // A keyword wins only when nothing longer fits: "int" is Fixed, but "int::" is a Scope of 5
    // characters.
    if (longest == fixed) return Token{TokenKind::Fixed, std::string(spelling), 0, 0.0};
    if (longest == identifier || longest == scope) {
        if (!saveText()) return Token{TokenKind::TooManyTexts, {}, 0, 0.0};
        if (longest == scope) return Token{TokenKind::Scope, std::string(spelling), 0, 0.0};
        // With an empty test function every name is a plain Identifier.
        const bool typeName = isTypedef_ && isTypedef_(spelling);
        return Token{typeName ? TokenKind::TypeName : TokenKind::Identifier,
                     std::string(spelling), 0, 0.0};
    }
    // An exponent without digits before it (e+5): no digits convert, so 0.
    return Token{TokenKind::Floating, {}, 0, 0.0};
}

// Expects pos_ before the end of the text. It consumes at least one character, so next() makes
// progress on characters that no rule knows.
Token Lexer::scanFixed() {
    const std::size_t fixed = fixedLength(text_, pos_);
    if (fixed) {
        Token t{TokenKind::Fixed, std::string(text_.substr(pos_, fixed)), 0, 0.0};
        pos_ += fixed;
        return t;
    }
    Token t{TokenKind::Other, std::string(1, text_[pos_]), 0, 0.0};
    ++pos_;
    return t;
}

}  // namespace qel::core::expr
