// One evaluation of an assembler-level expression: recursive descent over
// eight precedence levels on the text itself, 32-bit unsigned arithmetic.
// Only the first error of its own is kept; the evaluation still runs to the
// end of the text.
#pragma once

#include "core/expr/asmexpr/asm_environment.h"
#include "core/expr/asmexpr/asm_scanner.h"
#include "core/expr/asmexpr/macro_variables.h"

#include <cstdint>
#include <string_view>

namespace qel::core::expr::asmexpr {

struct AsmEvaluation {
    bool ok = true;
    std::uint32_t value = 0;
};

struct AsmSettings {
    std::uint32_t radix = 16;
    int startLevel = 7;
    bool symbolsFirst = false;
};

class AsmEvaluator {
public:
    // Deepest nesting of brackets read.
    static constexpr int kMaxDepth = 256;

    AsmEvaluator(std::string_view text, const AsmSettings& settings,
                 const MacroVariables& macros, AsmEnvironment& environment)
        : scanner_(text), settings_(settings), macros_(macros), env_(environment) {}

    AsmEvaluation run();

private:
    void advance();
    void raise(std::uint32_t error, std::string_view text = {});
    std::uint32_t level(int n);
    std::uint32_t unary();
    std::uint32_t primary();
    std::uint32_t bracketed();
    std::uint32_t memory();
    std::uint32_t wordValue();
    std::uint32_t lineValue();

    AsmScanner scanner_;
    const AsmSettings& settings_;
    const MacroVariables& macros_;
    AsmEnvironment& env_;
    AsmToken token_;
    bool ok_ = true;
    int depth_ = 0;
};

}  // namespace qel::core::expr::asmexpr
