// The scanner of one assembler line: tokens, literals and the size and
// format specifier written after a mnemonic. It never fails: malformed input
// becomes an error token and the caller decides what to report.
#pragma once

#include "core/asm/assembler/asm_errors.h"
#include "core/asm/assembler/word_row.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::asm_::line {

class AsmScanner {
public:
    // The line buffer holds this many characters and the terminator.
    static constexpr std::size_t kMaxLine = 255;

    // Starts a line; false (and an empty line) when it is longer than kMaxLine.
    bool reset(std::string_view line);

    // Reads the next token and returns its code.
    std::int32_t asm_next_token();

    std::size_t position() const { return position_; }
    // Puts the scan position back to one a caller saved.
    void setPosition(std::size_t position) { position_ = position; }
    // The character at `at`, or '\0' past the end of the line.
    char at(std::size_t at) const { return at < length_ ? line_[at] : '\0'; }

    std::int32_t token() const { return token_; }
    // The token's characters as written.
    std::string_view tokenText() const { return tokenText_; }
    // A word's characters in upper case.
    std::string_view wordText() const { return wordText_; }
    // A string token's characters.
    std::string_view literal() const { return literal_; }
    // A number token's base (2, 8, 10, 16); 0 for a malformed run that has none.
    int literalBase() const { return base_; }
    std::int32_t value() const { return value_; }
    const AsmWordRow* wordRow() const { return row_; }
    // The register word's code when the token is a register, else 0.
    std::int32_t registerCode() const {
        return token_ == tok::kRegister && row_ ? row_->code : 0;
    }

    // The specifier read after a mnemonic: blank when none was written; a
    // wrong specifier leaves its failure here.
    char sizeLetter() const { return size_; }
    char formatLetter() const { return format_; }
    AsmStatus specifierError() const { return specifierError_; }

    // A floating literal from the scan position to the end of the line.
    std::optional<double> asm_read_float();

private:
    void clearToken();
    std::int32_t scanNumber(std::size_t start);
    std::int32_t scanString(std::size_t start, char quote);
    std::int32_t scanWord(std::size_t start);
    std::int32_t scanDirective(std::size_t start);
    std::int32_t scanPunctuation(std::size_t start);
    std::size_t identifierEnd(std::size_t from) const;
    void readSpecifier();
    void skipBlanks();

    std::array<char, kMaxLine + 1> line_{};
    std::size_t length_ = 0;
    std::size_t position_ = 0;

    std::int32_t token_ = tok::kEnd;
    std::string tokenText_;
    std::string wordText_;
    std::string literal_;
    int base_ = 0;
    std::int32_t value_ = 0;
    const AsmWordRow* row_ = nullptr;
    char size_ = ' ';
    char format_ = ' ';
    AsmStatus specifierError_ = err::kOk;
};

}  // namespace qel::asm_::line
