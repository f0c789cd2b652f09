// One token of an assembler-level expression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::core::expr::asmexpr {

enum class AsmTokenKind {
    End,
    LineEnd,
    Unaccepted,  // "!" alone, "," ":" ";" and text no rule reads
    Word,
    MacroVariable,
    Constant,  // a character or string constant, already valued
    Line,      // a source line: digits and an optional file
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Multiply,
    Divide,
    Plus,
    Minus,
    And,
    Or,
    Xor,
    Complement,
    ShiftLeft,
    ShiftRight,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Assign,
};

struct AsmToken {
    AsmTokenKind kind = AsmTokenKind::End;
    // A word's or macro variable's name, a line's digits, or the operator.
    std::string text;
    std::string file;  // a line's file; empty for the current source file
    std::uint32_t value = 0;
    // An error found while reading the token (0 when none), with its text.
    std::uint32_t error = 0;
    std::string errorText;
};

}  // namespace qel::core::expr::asmexpr
