// Whether a function record describes code: a declaration without address
// range has the empty range low 1, high 0, and the high address is the last
// byte of the code, so a one-byte function has low == high. Every "defined
// function" test of both databases uses this one rule.
#pragma once

#include "core/debuginfo/cv_function.h"

namespace qel::core::debuginfo {

inline bool hasCode(const CVFunction& function) {
    return function.GetLowAddr() <= function.GetHighAddr();
}

}  // namespace qel::core::debuginfo
