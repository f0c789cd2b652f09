/*
 * Cuts the text into tokens on demand, one for each call of next, with pos_ as its state. Errors
 * are not raised here but stored in the token, so the evaluator decides when they count. The size
 * suffix is read by a separate call at the current position, because a dot has meaning there that
 * next does not give it.
 */
#include "core/expr/asmexpr/asm_scanner.h"

#include "core/expr/asmexpr/asm_errors.h"
#include "core/expr/asmexpr/asm_number.h"
#include "core/expr/asmexpr/register_names.h"

#include <cctype>

namespace qel::core::expr::asmexpr {

namespace {

using K = AsmTokenKind;

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Translates the one character after a backslash. Digits are not gathered: "\012" is a zero byte
// followed by the characters 1 and 2.
char escaped(char c) {
    switch (c) {
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        case '0': return 0;
        default: return c;  // quotes, "?", backslash and any other: themselves
    }
}

// The kind matters as much as the error: the evaluator raises an Unaccepted token as soon as it is
// read, but a Constant or Line just when its value is needed.
AsmToken failedToken(AsmTokenKind kind, std::uint32_t error, std::string text = {}) {
    AsmToken t;
    t.kind = kind;
    t.error = error;
    t.errorText = std::move(text);
    return t;
}

}  // namespace

// "%" and "@" are left out, so they can start a word but not continue one.
bool isNameCharacter(char c) { return isLetter(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

AsmToken AsmScanner::op(AsmTokenKind kind, std::size_t length) {
    AsmToken t;
    t.kind = kind;
    t.text = std::string(text_.substr(pos_, length));
    pos_ += length;
    return t;
}

AsmToken AsmScanner::next() {
    while (peek() == ' ' || peek() == '\t') ++pos_;
    if (atEnd()) return {};
    const char c = peek(), d = peek(1);
    switch (c) {
        case '\n':
        // Length 0 leaves pos_ on the line break, so further calls return LineEnd again and text
        // after it is not reached.
        case '\r': return op(K::LineEnd, 0);
        case '!': return d == '=' ? op(K::NotEqual, 2) : op(K::Unaccepted, 1);
        case '"':
        case '\'': return constant(c);
        case '#': return line();
        case '&': return op(K::And, 1);
        case '(': return op(K::LeftParen, 1);
        case ')': return op(K::RightParen, 1);
        case '[': return op(K::LeftBracket, 1);
        case ']': return op(K::RightBracket, 1);
        case '*': return op(K::Multiply, 1);
        case '/': return op(K::Divide, 1);
        case '+': return op(K::Plus, 1);
        case '-': return op(K::Minus, 1);
        case ',':
        case ':':
        // These carry an error number and so fail on being read, unlike the lone "!" above.
        case ';': {
            AsmToken t = op(K::Unaccepted, 1);
            t.error = err::kIllegal;
            return t;
        }
        // The two-character operators are tried first; otherwise "<<" would come out as two Less
        // tokens.
        case '<':
            if (d == '<') return op(K::ShiftLeft, 2);
            return d == '=' ? op(K::LessEqual, 2) : op(K::Less, 1);
        case '>':
            if (d == '>') return op(K::ShiftRight, 2);
            return d == '=' ? op(K::GreaterEqual, 2) : op(K::Greater, 1);
        case '=': return d == '=' ? op(K::Equal, 2) : op(K::Assign, 1);
        case '^': return op(K::Xor, 1);
        case '~': return op(K::Complement, 1);
        case '|': return op(K::Or, 1);
        default: return word();
    }
}

AsmToken AsmScanner::word() {
    // The first character is taken whatever it is, which admits "%" and "@" and makes sure an
    // unknown character still moves the scanner on.
    const std::size_t start = pos_++;
    while (!atEnd() && isNameCharacter(peek())) ++pos_;
    const std::string_view text = text_.substr(start, pos_ - start);
    if (text.size() > kMaxWord) return failedToken(K::Unaccepted, err::kIllegal);
    AsmToken t;
    t.text = std::string(text);
    t.kind = K::Word;
    // "%" and a name that is no register: a macro variable.
    const bool nameAfterPercent = text.size() > 1 && text[0] == '%' &&
                                  (isLetter(text[1]) || text[1] == '_' || text[1] == '$');
    // A register keeps its "%" and stays a Word, as does a binary number such as "%101"; a macro
    // variable loses the "%", since it is looked up by the bare name.
    if (nameAfterPercent && !registerNumber(text.substr(1))) {
        t.kind = K::MacroVariable;
        t.text = std::string(text.substr(1));
    }
    return t;
}

// Packs the characters into 16 bits, the last one lowest: "AB" gives 0x4142, and "ABC" drops the
// first and gives 0x4243. Double quotes may hold any number of characters, none giving 0; single
// quotes need exactly one.
AsmToken AsmScanner::constant(char quote) {
    ++pos_;
    std::uint32_t value = 0;
    std::size_t count = 0;
    while (!atEnd() && peek() != quote) {
        char c = peek();
        ++pos_;
        // The escaped character is consumed here, so an escaped quote does not end the constant.
        if (c == '\\' && !atEnd()) c = escaped(text_[pos_++]);
        value = (value * 256 + static_cast<unsigned char>(c)) & 0xFFFF;
        ++count;
    }
    if (atEnd()) return failedToken(K::Constant, err::kNoStringEnd, std::string(1, quote));
    ++pos_;
    if (quote == '\'' && count != 1)
        return failedToken(K::Constant, err::kNoStringEnd, std::string(1, quote));
    AsmToken t;
    t.kind = K::Constant;
    t.value = value;
    return t;
}

// Reads "#" with a line number, optionally followed by "!" or "." and a file name in double
// quotes. Without a name, file stays empty.
AsmToken AsmScanner::line() {
    ++pos_;
    const std::size_t start = pos_;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
    // peek gives a zero character past the end, so the digit loop stops there without a test of
    // its own.
    if (pos_ == start) return failedToken(K::Line, err::kLineIllegal);
    AsmToken t;
    t.kind = K::Line;
    if (pos_ - start > kMaxWord) return failedToken(K::Line, err::kIllegal);
    const ConvertedNumber line = convertDigits(text_.substr(start, pos_ - start), 10);
    if (line.kind != ConvertedNumber::Kind::Number) return failedToken(K::Line, line.error);
    t.value = line.value;
    if (peek() != '!' && peek() != '.') return t;
    if (peek(1) != '"') {
        ++pos_;
        return failedToken(K::Line, err::kIllegal);
    }
    pos_ += 2;
    const std::size_t name = pos_;
    while (!atEnd() && peek() != '"' && peek() != '\n' && peek() != '\r') ++pos_;
    // A name cut off by a line break or the end of the text is refused, with pos_ left where the
    // reading stopped.
    if (peek() != '"' || pos_ - name > kMaxWord) return failedToken(K::Line, err::kIllegal);
    t.file = std::string(text_.substr(name, pos_ - name));
    ++pos_;
    return t;
}

std::size_t AsmScanner::sizeSuffix() {
    // Without a dot nothing is consumed. With one, the following character is consumed as well,
    // even when it is no known size and 0 is returned.
    if (peek() != '.') return 2;
    const char s = static_cast<char>(std::toupper(static_cast<unsigned char>(peek(1))));
    // A dot at the very end is consumed alone, which keeps pos_ from passing the end of the text.
    pos_ += atEnd(1) ? 1 : 2;
    if (s == 'B') return 1;
    if (s == 'W') return 2;
    if (s == 'L') return 4;
    return 0;
}

}  // namespace qel::core::expr::asmexpr
