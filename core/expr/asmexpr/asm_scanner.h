// Reads the tokens of an assembler-level expression straight from the text.
#pragma once

#include "core/expr/asmexpr/asm_token.h"

#include <cstddef>
#include <string_view>

namespace qel::core::expr::asmexpr {

class AsmScanner {
public:
    // Longest word, digit run or file name read.
    static constexpr std::size_t kMaxWord = 2047;

    explicit AsmScanner(std::string_view text) : text_(text) {}

    AsmToken next();
    // Consumes a size suffix ".B", ".W" or ".L" right after the current
    // position: 1, 2 or 4; 2 when there is none; 0 for another letter.
    std::size_t sizeSuffix();
    // Gives up the rest of the text: every later token is the end.
    void skipToEnd() { pos_ = text_.size(); }

private:
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool atEnd(std::size_t ahead = 0) const { return pos_ + ahead >= text_.size(); }
    AsmToken constant(char quote);
    AsmToken line();
    AsmToken word();
    AsmToken op(AsmTokenKind kind, std::size_t length);

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool isNameCharacter(char c);

}  // namespace qel::core::expr::asmexpr
