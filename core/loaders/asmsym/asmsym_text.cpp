/*
 * Reads the symbol file through one position that moves forward over the text, except when a
 * caller rewinds it. Words, line ends and tokens are all taken at that position, so the order of
 * calls decides which field a value comes from. A word can be empty, in which case only blanks
 * were passed; callers end a record by skipping to the next line.
 */
#include "core/loaders/asmsym/asmsym_text.h"

#include <cctype>

#include <optional>

namespace qel::core::loaders::asmsym {
namespace {

// 0x1A is the old DOS end-of-file mark; as a blank it does not become a word at the end of the
// data.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\x1A'; }
bool endsWord(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '-' || c == ')'; }

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because toupper is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<AsmSymToken> directive(std::string_view word) {
    for (const AsmSymDirective& d : kAsmSymDirectives)
        if (sameWord(word, d.word)) return d.token;
    return std::nullopt;
}

// Reading stops at the first character that is no digit, so "1Fh" is 0x1F in radix 16, and an
// empty word is 0. Values beyond 32 bits become 0xFFFFFFFF; the 64-bit sum lets the check see the
// overflow before it wraps.
std::uint32_t digits(std::string_view word, std::uint32_t radix) {
    std::uint64_t value = 0;
    for (const char c : word) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (radix == 16 && c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (radix == 16 && c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else break;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void AsmSymText::skipBlanks() {
    while (!atEnd() && isBlank(text_[at_])) ++at_;
}

std::string AsmSymText::readWord() {
    skipBlanks();
    const std::size_t start = at_;
    while (!atEnd() && !endsWord(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
}

void AsmSymText::skipLine() {
    while (!atEnd() && text_[at_] != '\n') ++at_;
    if (!atEnd()) ++at_;
}

// Blanks are consumed even when the answer is false, but the line feed stays for skipLine to take.
bool AsmSymText::lineEnds() {
    skipBlanks();
    return atEnd() || text_[at_] == '\n';
}

AsmSymToken AsmSymText::nextToken() {
    // Cleared first, so that tokens without a word do not show the previous one.
    word_.clear();
    skipBlanks();
    if (atEnd()) return AsmSymToken::End;
    switch (text_[at_]) {
        case '#': {
            ++at_;
            const auto found = directive(readWord());
            // End is also the answer for an unknown directive, so callers that need the real end
            // ask atEnd as well.
            if (!found) return AsmSymToken::End;
            if (*found == AsmSymToken::Local || *found == AsmSymToken::Global) {
                const bool local = *found == AsmSymToken::Local;
                const std::string kind = readWord();
                if (sameWord(kind, "LABEL")) return local ? AsmSymToken::LocalLabel : AsmSymToken::GlobalLabel;
                if (sameWord(kind, "SYMBOL")) return local ? AsmSymToken::LocalSymbol : AsmSymToken::GlobalSymbol;
                // Any kind word but the two above means a bit block, whose heading has one more
                // word to pass.
                readWord();
                return local ? AsmSymToken::LocalBit : AsmSymToken::GlobalBit;
            }
            if (*found == AsmSymToken::Section) readWord();
            return *found;
        }
        case '(':
            ++at_;
            word_ = readWord();
            if (!atEnd()) ++at_;  // the closing ")"
            return AsmSymToken::ParenWord;
        case '-': ++at_; return AsmSymToken::Minus;
        case '\n': ++at_; return AsmSymToken::EndOfLine;
        case ')':
            // A ")" without its "(" would end the word before it started and
            // leave the position where it is; it is taken as an empty word.
            ++at_;
            return AsmSymToken::Word;
        // The cases above took the characters that end a word, so at least one character is read
        // here and the caller's loop moves on.
        default: word_ = readWord(); return AsmSymToken::Word;
    }
}

std::uint32_t AsmSymText::hex(std::string_view word) { return digits(word, 16); }
std::uint32_t AsmSymText::decimal(std::string_view word) { return digits(word, 10); }

}  // namespace qel::core::loaders::asmsym
