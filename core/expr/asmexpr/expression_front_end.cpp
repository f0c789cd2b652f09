/*
 * Evaluates number texts with the assembler-level evaluator, the C evaluator or one after the
 * other, and stores results in macro variables. One shared object keeps the default radix, start
 * level, macro table and environment that an assembler-level run is given. evaluate picks the
 * order from a mode, read from the settings unless the caller passes one, and assign sends its
 * right side through evaluate too. init has to come first for anything beyond a single primary.
 */
#include "core/expr/asmexpr/expression_front_end.h"

#include "core/api/cexp.h"
#include "core/expr/asmexpr/asm_errors.h"
#include "core/expr/asmexpr/asm_evaluator.h"
#include "core/expr/asmexpr/register_names.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/settings_keys.h"

#include <cctype>
#include <string>
#include <string_view>

namespace qel::core::expr::asmexpr {

namespace {

constexpr settings::IntKey kExpress{"OTHER", "EXPRESS", 2};
// Reported with kTooManyMacros; it has to follow MacroVariables::kCapacity by hand.
constexpr std::uint32_t kMacroCapacityParameter = 256;

// Only these three errors give the C evaluator a turn after the assembler-level one; after another
// error the text fails at once and that error stays reported.
bool fallsBackToC(std::uint32_t error) {
    return error == err::kSymbolTableMiss || error == err::kIllegal || error == err::kNoSymbol;
}

}  // namespace

ExpressionFrontEnd& expressionFrontEnd() {
    static ExpressionFrontEnd frontEnd;
    return frontEnd;
}

void ExpressionFrontEnd::init() {
    startLevel_ = 7;
    macros_.clear();
}

std::uint32_t ExpressionFrontEnd::changeRadix(std::uint32_t radix) {
    if (radix != 0) radix_ = radix;
    return radix_;
}

ExpressMode ExpressionFrontEnd::expressMode() const {
    // Read on every call: the settings dialog may have changed it.
    switch (coreFrame().settings().read(kExpress)) {
        case 0: return ExpressMode::AssemblerOnly;
        case 1: return ExpressMode::COnly;
        case 3: return ExpressMode::CThenAssembler;
        default: return ExpressMode::AssemblerThenC;
    }
}

bool ExpressionFrontEnd::evaluateAssembler(const char* text, std::uint32_t radix,
                                           bool symbolsFirst, std::uint32_t& value) {
    AsmSettings settings;
    settings.radix = radix != 0 ? radix : radix_;
    settings.startLevel = startLevel_;
    settings.symbolsFirst = symbolsFirst;
    // An installed environment takes precedence over the loaded program until it is set back to
    // null.
    AsmEnvironment& env = environment_ ? *environment_ : loadedProgramEnvironment();
    const AsmEvaluation result =
        AsmEvaluator(text ? std::string_view(text) : std::string_view(), settings, macros_, env)
            .run();
    value = result.value;
    return result.ok;
}

bool ExpressionFrontEnd::evaluateC(const char* text, std::uint32_t& value) {
    return CEXP_Eval(text, &value) == 1;
}

bool ExpressionFrontEnd::evaluate(const char* text, std::uint32_t radix, bool symbolsFirst,
                                  std::uint32_t& value) {
    return evaluate(text, radix, symbolsFirst, expressMode(), value);
}

bool ExpressionFrontEnd::evaluate(const char* text, std::uint32_t radix, bool symbolsFirst,
                                  ExpressMode mode, std::uint32_t& value) {
    switch (mode) {
        case ExpressMode::AssemblerOnly: return evaluateAssembler(text, radix, symbolsFirst, value);
        case ExpressMode::COnly: return evaluateC(text, value);
        case ExpressMode::CThenAssembler:
            // Unlike the opposite order, every failure of the C evaluator leads on to the
            // assembler-level one.
            return evaluateC(text, value) || evaluateAssembler(text, radix, symbolsFirst, value);
        case ExpressMode::AssemblerThenC:
            if (evaluateAssembler(text, radix, symbolsFirst, value)) return true;
            return fallsBackToC(errorState().error()) && evaluateC(text, value);
    }
    return false;
}

bool ExpressionFrontEnd::assign(const char* statement, std::uint32_t radix, bool symbolsFirst) {
    const std::string_view text = statement ? statement : "";
    std::size_t at = 0;
    const auto nameStart = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    const auto refuse = [] {
        errorState().raise(err::kIllegal);
        return false;
    };
    // The "%" must be the first character, with the name directly after it. A null statement has
    // become empty text and is refused here.
    if (text.size() < 2 || text[0] != '%' || !nameStart(text[1])) return refuse();
    at = 1;
    while (at < text.size() && isNameCharacter(text[at])) ++at;
    // at now stands just past the name: for "%ab=5" it is 3, and two characters from position 1
    // give "ab".
    const std::string_view name = text.substr(1, at - 1);
    // Register names are refused without regard to case, so neither "%PC" nor "%pc" can become a
    // macro variable.
    if (name.size() > AsmScanner::kMaxWord || registerNumber(name)) return refuse();
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // A doubled "=" is a comparison, not an assignment.
    if (at >= text.size() || text[at] != '=' || (at + 1 < text.size() && text[at + 1] == '='))
        return refuse();
    const std::string rightSide(text.substr(at + 1));
    std::uint32_t value = 0;
    // The right side's own error stays the one reported.
    if (!evaluate(rightSide.c_str(), radix, symbolsFirst, value)) return false;
    if (!macros_.set(name, value)) {
        errorState().raise(err::kTooManyMacros, kMacroCapacityParameter);
        return false;
    }
    return true;
}

}  // namespace qel::core::expr::asmexpr
