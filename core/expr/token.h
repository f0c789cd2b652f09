// One token of the expression scanner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::core::expr {

enum class TokenKind {
    End,          // the end mark, or the end of the text
    Newline,
    Fixed,        // an operator, punctuator or keyword: `text` is its spelling
    Identifier,   // `text` is the name
    TypeName,     // an identifier the database knows as a typedef here
    Integer,      // `integer`
    Floating,     // `floating`
    Scope,        // `text` is the qualifier with its colons
    String,       // `text` keeps both quotes
    BadNumber,    // an integer that does not fit 32 bits
    HighByte,     // a byte 0x80..0xFE outside a string or character constant
    Other,        // a single character no rule takes: `text` holds it
    TooManyTexts  // the line saved more texts than the scanner keeps
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::uint32_t integer = 0;
    double floating = 0.0;

    bool is(std::string_view spelling) const {
        return (kind == TokenKind::Fixed || kind == TokenKind::Other) && text == spelling;
    }
};

}  // namespace qel::core::expr
