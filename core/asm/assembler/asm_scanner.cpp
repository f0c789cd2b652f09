/*
 * Cuts one assembler line into tokens on demand; the first character of a token selects the
 * scanner for numbers, words, strings, directives or punctuation. reset copies the line into the
 * scanner's own buffer and has to come before the first asm_next_token. A token call clears the
 * previous token's fields, lets the chosen scanner advance position_ and fill in what applies,
 * then cuts tokenText_ from the stretch it passed over. The outcome depends on the line and
 * position_ alone, so a caller can save the position, read ahead, put it back and scan again.
 * asm_read_float works from the same position but leaves the token fields untouched.
 */
#include "core/asm/assembler/asm_scanner.h"

#include "core/asm/assembler/word_tables.h"

#include <charconv>

namespace qel::asm_::line {
namespace {

// Plain ASCII ranges do not depend on the locale, and bytes above 7FH, which may be negative as
// char, match none of them.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifier(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    return upper(c) - 'A' + 10;
}

bool isDigitOf(char c, int base) {
    switch (base) {
    case 16: return isDigit(c) || (upper(c) >= 'A' && upper(c) <= 'F');
    case 8: return c >= '0' && c <= '7';
    case 2: return c == '0' || c == '1';
    default: return isDigit(c);
    }
}

char suffixOf(int base) {
    switch (base) {
    case 16: return 'H';
    case 8: return 'O';
    case 2: return 'B';
    default: return '\0';
    }
}

}  // namespace

// At most kMaxLine characters are stored, which leaves the last element of line_ for the
// terminator. A NUL inside the text ends the line early. An overlong line is dropped whole, so the
// next token is kEnd and not part of a cut-off line.
bool AsmScanner::reset(std::string_view line) {
    const bool fits = line.size() <= kMaxLine;
    length_ = 0;
    if (fits) {
        for (char c : line) {
            if (c == '\0') break;
            line_[length_++] = c;
        }
    }
    line_[length_] = '\0';
    position_ = 0;
    token_ = tok::kEnd;
    clearToken();
    return fits;
}

// Needs no length check: at() gives '\0' past the end, and that is no identifier character.
std::size_t AsmScanner::identifierEnd(std::size_t from) const {
    while (isIdentifier(at(from))) ++from;
    return from;
}

void AsmScanner::skipBlanks() {
    while (isBlank(at(position_))) ++position_;
}

void AsmScanner::clearToken() {
    size_ = format_ = ' ';
    specifierError_ = err::kOk;
    wordText_.clear();
    literal_.clear();
    tokenText_.clear();
    base_ = 0;
    value_ = 0;
    row_ = nullptr;
}

std::int32_t AsmScanner::asm_next_token() {
    clearToken();

    skipBlanks();
    const std::size_t start = position_;
    const char c = at(start);
    if (c == '\0' || c == ';') {
        // position_ stays on the terminator or the semicolon, so further calls return kEnd again.
        token_ = tok::kEnd;
        return token_;
    }
    if (isDigit(c)) token_ = scanNumber(start);
    else if (isLetter(c) || c == '_') token_ = scanWord(start);
    else if (c == '\'' || c == '"') token_ = scanString(start, c);
    else if (c == '.') token_ = scanDirective(start);
    else token_ = scanPunctuation(start);
    // After a mnemonic this text includes an accepted specifier, because readSpecifier has already
    // moved position_ past it.
    tokenText_.assign(line_.data() + start, position_ - start);
    return token_;
}

std::int32_t AsmScanner::scanNumber(std::size_t start) {
    int base = 10;
    std::size_t end = start;
    bool suffixed = false;
    // Hexadecimal goes first because B is also a hex digit: "10BH" must be read as 10BH, not as
    // binary 10 followed by H. "10B" fails the hex test for want of an H, fails the octal one, and
    // ends as binary 2.
    for (int candidate : {16, 8, 2}) {
        std::size_t run = start;
        while (isDigitOf(at(run), candidate)) ++run;
        if (run > start && upper(at(run)) == suffixOf(candidate)) {
            base = candidate;
            end = run;
            suffixed = true;
            break;
        }
    }
    if (!suffixed) {
        end = start;
        while (isDigit(at(end))) ++end;
    }
    position_ = end + (suffixed ? 1 : 0);
    if (isIdentifier(at(position_))) {
        // Digits running into letters form no number and no name.
        position_ = identifierEnd(position_);
        base_ = 0;
        return tok::kError;
    }

    // Leading zeros do not count towards the length limits below, so 0000000001H is accepted.
    std::size_t first = start;
    while (first < end && at(first) == '0') ++first;
    const std::size_t significant = end - first;
    std::uint32_t value = 0;
    // The sum is unsigned and may wrap for a long run of digits; the digit count below decides
    // whether it is used.
    for (std::size_t i = start; i < end; ++i)
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digitValue(at(i)));
    base_ = base;
    literal_.assign(1, static_cast<char>(base));
    literal_.push_back('\0');
    bool tooLong = false;
    switch (base) {
    case 16: tooLong = significant > 8; break;
    // Eleven octal digits hold 33 bits, so the first may be at most 3: 37777777777O is the highest
    // 32-bit value.
    case 8: tooLong = significant > 11 || (significant == 11 && at(first) > '3'); break;
    case 2: tooLong = significant > 32; break;
    default:
        // With equal lengths, comparing the text gives the numeric order, so ten digits can be
        // checked against the 32-bit limit without a wider type.
        tooLong = significant > 10 ||
                  (significant == 10 &&
                   std::string_view(line_.data() + first, significant) > "4294967295");
        break;
    }
    if (tooLong) return tok::kError;
    // Values from 80000000H up become negative here; 0FFFFFFFFH is stored as -1.
    value_ = static_cast<std::int32_t>(value);
    return tok::kNumber;
}

std::int32_t AsmScanner::scanString(std::size_t start, char quote) {
    std::size_t p = start + 1;
    for (;;) {
        char c = at(p);
        if (c == '\0') {
            position_ = p;
            return tok::kUnterminated;
        }
        if (c == quote) {
            position_ = p + 1;
            break;
        }
        // A backslash makes the next character literal, which lets the quote itself be written.
        // There is no translation of escapes: \n yields the letter n.
        if (c == '\\') {
            c = at(++p);
            if (c == '\0') {
                position_ = p;
                return tok::kUnterminated;
            }
        }
        literal_.push_back(c);
        ++p;
    }
    // The cast keeps a first byte above 7FH positive, so a string's numeric value lies between 0
    // and 255.
    value_ = literal_.empty() ? 0 : static_cast<unsigned char>(literal_[0]);
    return tok::kString;
}

std::int32_t AsmScanner::scanWord(std::size_t start) {
    position_ = identifierEnd(start);
    for (std::size_t i = start; i < position_; ++i) wordText_.push_back(upper(at(i)));
    // Registers are looked up before mnemonics, so a word found in both tables would count as a
    // register.
    if (const AsmWordRow* reg = findRegisterWord(wordText_)) {
        row_ = reg;
        return reg->wordClass;
    }
    if (const AsmWordRow* mnemonic = findMnemonic(wordText_)) {
        row_ = mnemonic;
        readSpecifier();
        return mnemonic->wordClass;
    }
    return tok::kName;
}

void AsmScanner::readSpecifier() {
    // The list is a row of letter pairs, size then format, with a blank where one is absent. With
    // "BGWG", ".W:G" matches the second pair. An empty list, or one that starts with a blank, lets
    // the size be left out.
    const std::string_view list = row_->sizes;
    auto hasItem = [&](char size, char format, bool anyFormat) {
        for (std::size_t i = 0; i + 1 < list.size(); i += 2)
            if (list[i] == size && (anyFormat || list[i + 1] == format)) return true;
        return false;
    };
    if (at(position_) == '.') {
        const char c = at(position_ + 1);
        if (c == '\0' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            specifierError_ = err::kSizeMissing;
            return;
        }
        // At this point the size alone must occur in some pair; whether it goes with the format is
        // checked once the format is known.
        if (!isLetter(c) || !hasItem(upper(c), ' ', true)) {
            specifierError_ = err::kSizeOrFormat;
            return;
        }
        size_ = upper(c);
        // Moved only after the size is accepted, so a refused one leaves position_ on the dot.
        position_ += 2;
    } else if (!list.empty() && list[0] != ' ') {
        specifierError_ = err::kSizeMissing;
        return;
    }
    skipBlanks();
    if (at(position_) != ':') return;
    const char f = at(position_ + 1);
    // Size and format must come from the same pair. With no size written, size_ is still a blank
    // and matches pairs that begin with one.
    if (!isLetter(f) || !hasItem(size_, upper(f), false)) {
        specifierError_ = err::kSizeOrFormat;
        return;
    }
    format_ = upper(f);
    position_ += 2;
}

std::int32_t AsmScanner::scanDirective(std::size_t start) {
    // Two dots and a letter form a name, not a directive; the dots stay in wordText_.
    if (at(start + 1) == '.' && isLetter(at(start + 2))) {
        position_ = identifierEnd(start + 2);
        wordText_ = "..";
        for (std::size_t i = start + 2; i < position_; ++i) wordText_.push_back(upper(at(i)));
        return tok::kName;
    }
    const std::size_t end = identifierEnd(start + 1);
    std::string name;
    for (std::size_t i = start + 1; i < end; ++i) name.push_back(upper(at(i)));
    if (const AsmWordRow* row = findDirective(name)) {
        position_ = end;
        row_ = row;
        wordText_ = name;
        return row->wordClass;
    }
    // An unlisted directive that starts with an underscore and a letter gets the shared row for
    // unknown debugging directives instead of an error.
    if (name.size() >= 2 && name[0] == '_' && isLetter(name[1])) {
        position_ = end;
        row_ = &unknownDebuggingDirective();
        wordText_ = name;
        return row_->wordClass;
    }
    // Steps over the dot alone, so the characters after it are scanned as the next token.
    position_ = start + 1;
    return tok::kError;
}

std::int32_t AsmScanner::scanPunctuation(std::size_t start) {
    const char c = at(start);
    position_ = start + 1;
    // A dollar sign directly followed by an identifier character starts a name, digits included:
    // "$1" is one token, while "$ 1" is two.
    if (c == '$' && isIdentifier(at(start + 1))) {
        position_ = identifierEnd(start + 1);
        wordText_ = "$";
        for (std::size_t i = start + 1; i < position_; ++i) wordText_.push_back(upper(at(i)));
        return tok::kName;
    }
    switch (c) {
    case '#': return tok::kHash;
    case '$': return tok::kDollar;
    case '%': return tok::kPercent;
    case '&': return tok::kAmpersand;
    case '^': return tok::kCaret;
    case '(': return tok::kLeftParen;
    case ')': return tok::kRightParen;
    case '[': return tok::kLeftBracket;
    case ']': return tok::kRightBracket;
    case '*': return tok::kStar;
    case '+': return tok::kPlus;
    case ',': return tok::kComma;
    case '-': return tok::kMinus;
    case '/': return tok::kSlash;
    case ':': return tok::kColon;
    case '\\': return tok::kBackslash;
    case '|': return tok::kBar;
    case '~': return tok::kTilde;
    case '<':
    case '>':
        if (at(start + 1) == c) {
            position_ = start + 2;
            return c == '<' ? tok::kShiftLeft : tok::kShiftRight;
        }
        // A single angle bracket is no token of this language; both shifts need the character
        // doubled.
        return tok::kError;
    default: return tok::kError;
    }
}

// Collects a cleaned-up copy of the literal for from_chars, so ".5" becomes "0.5". A leading plus
// is refused, as is anything but blanks or a comment after the number.
std::optional<double> AsmScanner::asm_read_float() {
    skipBlanks();
    std::size_t p = position_;
    std::string text;
    if (at(p) == '-') text.push_back(at(p++));
    std::size_t digits = 0;
    while (isDigit(at(p))) {
        text.push_back(at(p++));
        ++digits;
    }
    if (at(p) == '.') {
        if (digits == 0) text.push_back('0');
        text.push_back(at(p++));
        std::size_t fraction = 0;
        while (isDigit(at(p))) {
            text.push_back(at(p++));
            ++fraction;
        }
        // "1." stands for 1.0; ".": no digit on either side.
        if (fraction == 0 && digits == 0) return std::nullopt;
        digits += fraction;
    }
    if (digits == 0) return std::nullopt;
    if (at(p) == 'E' || at(p) == 'e') {
        text.push_back('e');
        ++p;
        if (at(p) == '+' || at(p) == '-') text.push_back(at(p++));
        std::size_t exponent = 0;
        while (isDigit(at(p))) {
            text.push_back(at(p++));
            ++exponent;
        }
        if (exponent == 0) return std::nullopt;
    }
    // A malformed number returns before this and leaves position_ where it was; the failures below
    // leave it behind the literal.
    position_ = p;
    skipBlanks();
    if (at(position_) != '\0' && at(position_) != ';') return std::nullopt;
    // from_chars ignores the process locale, which a desktop host may set.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace qel::asm_::line
