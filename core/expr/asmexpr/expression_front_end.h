// The number reader of every dialog and of the command language: the
// assembler-level evaluator, the choice between it and the C evaluator, the
// default radix and the macro variables, kept once per library.
#pragma once

#include "core/expr/asmexpr/asm_environment.h"
#include "core/expr/asmexpr/macro_variables.h"

#include <cstdint>

namespace qel::core::expr::asmexpr {

// Which evaluator reads a text ([OTHER] EXPRESS of the settings file).
enum class ExpressMode : std::int32_t {
    AssemblerOnly = 0,
    COnly = 1,
    AssemblerThenC = 2,
    CThenAssembler = 3,
};

class ExpressionFrontEnd {
public:
    void init();
    std::uint32_t changeRadix(std::uint32_t radix);

    // radix 0 keeps the default radix; it is restored before returning.
    bool evaluateAssembler(const char* text, std::uint32_t radix, bool symbolsFirst,
                           std::uint32_t& value);
    bool evaluate(const char* text, std::uint32_t radix, bool symbolsFirst,
                  std::uint32_t& value);
    // As evaluate, with the evaluator chosen by the caller instead of the
    // setting, which is neither read nor written.
    bool evaluate(const char* text, std::uint32_t radix, bool symbolsFirst, ExpressMode mode,
                  std::uint32_t& value);
    bool assign(const char* statement, std::uint32_t radix, bool symbolsFirst);

    void setEnvironment(AsmEnvironment* environment) { environment_ = environment; }

private:
    ExpressMode expressMode() const;
    bool evaluateC(const char* text, std::uint32_t& value);

    std::uint32_t radix_ = 16;
    // A single primary until the host initialises the evaluator.
    int startLevel_ = 0;
    MacroVariables macros_;
    AsmEnvironment* environment_ = nullptr;
};

ExpressionFrontEnd& expressionFrontEnd();

// Installs an environment for the life of the object (tests, the fuzzer).
class ScopedAsmEnvironment {
public:
    explicit ScopedAsmEnvironment(AsmEnvironment& environment) {
        expressionFrontEnd().setEnvironment(&environment);
    }
    ~ScopedAsmEnvironment() { expressionFrontEnd().setEnvironment(nullptr); }
    ScopedAsmEnvironment(const ScopedAsmEnvironment&) = delete;
    ScopedAsmEnvironment& operator=(const ScopedAsmEnvironment&) = delete;
};

}  // namespace qel::core::expr::asmexpr
