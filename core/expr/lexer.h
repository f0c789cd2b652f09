// The expression scanner: turns the text of one expression into tokens,
// longest match first, the earlier rule winning a tie. Identifiers are
// checked against the database's typedefs as they are read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/expr/token.h"

namespace qel::core::expr {

class Lexer {
public:
    // Says whether a name is a typedef in the current scope.
    using TypedefTest = std::function<bool(std::string_view)>;

    // The text ends at its first 0xFF byte, the end mark.
    Lexer(std::string_view text, TypedefTest isTypedef);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    Token next();
    // Starts a new line's count of saved texts.
    void resetTexts() { savedTexts_ = 0; }

private:
    bool saveText();
    Token scanNumberOrDot();
    Token scanWord();
    Token scanFixed();

    std::string owned_;
    std::string_view text_;
    std::size_t pos_ = 0;
    int savedTexts_ = 0;
    TypedefTest isTypedef_;
};

}  // namespace qel::core::expr
