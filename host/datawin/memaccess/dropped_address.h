// The address of a text dropped on a memory window's address column: read
// as C first, "&(text)" then the text itself, with the evaluators' order
// given for these two evaluations only.
#pragma once

#include "host/frame/app/core_functions.h"

#include <cstdint>
#include <string>

namespace qel::host {

// EXP_Eval_Express: (text, radix, symbols first, order, value).
using ExplicitEval = int (*)(const char*, int, int, int, std::uint32_t*);

// False with the core's error left. Without the explicit evaluation the
// core's own order is used.
inline bool evaluateDroppedAddress(const CoreFunctions& core, ExplicitEval explicitEval, const std::string& text,
                                   std::uint32_t& address) {
    constexpr int kCThenAssembler = 3;
    const auto evaluate = [&](const std::string& expression) {
        if (explicitEval) return explicitEval(expression.c_str(), 16, 0, kCThenAssembler, &address) == 1;
        return core.EXP_Eval && core.EXP_Eval(expression.c_str(), 16, 0, &address) == 1;
    };
    return evaluate("&(" + text + ")") || evaluate(text);
}

}  // namespace qel::host
