// The EXP_ exports: guarded lines into the expression front end.
#include "core/api/exp.h"
#include "core/expr/asmexpr/asm_errors.h"
#include "core/expr/asmexpr/expression_front_end.h"
#include "core/target/error_state.h"

using namespace qel::core::expr::asmexpr;

namespace {

// Turns the body's bool into the 1 or 0 a C caller receives. Anything thrown becomes kIllegal and
// 0, so no exception crosses the extern "C" boundary.
template <class Body>
int guarded(Body&& body) noexcept {
    try {
        return body() ? 1 : 0;
    } catch (...) {
        qel::core::errorState().raise(qel::core::expr::asmexpr::err::kIllegal);
        return 0;
    }
}

}  // namespace

extern "C" {

// Also empties the macro variables, so a second call drops the ones already assigned.
void EXP_Init() { expressionFrontEnd().init(); }

int EXP_Eval(const char* text, int radix, int symbolFirst, std::uint32_t* value) {
    return guarded([&] {
        std::uint32_t result = 0;
        const bool ok = expressionFrontEnd().evaluate(text, static_cast<std::uint32_t>(radix),
                                                      symbolFirst != 0, result);
        // A failed evaluation still stores its result here, while a thrown exception leaves *value
        // untouched. Callers interested only in success may pass null.
        if (value) *value = result;
        return ok;
    });
}

int EXP_Eval_Express(const char* text, int radix, int symbolFirst, int express,
                     std::uint32_t* value) {
    // A number outside 0 to 3 names no ExpressMode, so it is not cast; the EXPRESS setting decides
    // instead.
    if (express < 0 || express > 3) return EXP_Eval(text, radix, symbolFirst, value);
    return guarded([&] {
        std::uint32_t result = 0;
        const bool ok = expressionFrontEnd().evaluate(text, static_cast<std::uint32_t>(radix),
                                                      symbolFirst != 0,
                                                      static_cast<ExpressMode>(express), result);
        if (value) *value = result;
        return ok;
    });
}

int EXP_ASM_Eval(const char* text, int radix, int symbolFirst, std::uint32_t* value) {
    return guarded([&] {
        std::uint32_t result = 0;
        const bool ok = expressionFrontEnd().evaluateAssembler(
            text, static_cast<std::uint32_t>(radix), symbolFirst != 0, result);
        if (value) *value = result;
        return ok;
    });
}

// The result goes into the macro variable named on the left; the caller learns only whether that
// worked.
int EXP_Eassign(const char* statement, int radix, int symbolFirst) {
    return guarded([&] {
        return expressionFrontEnd().assign(statement, static_cast<std::uint32_t>(radix),
                                           symbolFirst != 0);
    });
}

int EXP_Change_RADIX(int radix) {
    // Radix 0 changes nothing and just returns the current default.
    return static_cast<int>(expressionFrontEnd().changeRadix(static_cast<std::uint32_t>(radix)));
}
}
