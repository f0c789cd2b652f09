// Whether a function record describes code: a declaration without address
// range has the empty range low 1, high 0. Every "defined function" test of
// the database uses this one rule.
#pragma once

#include "core/debuginfo/cv_function.h"

namespace qel::core::cppdb {

inline bool hasCode(const CVFunction& function) {
    return function.GetLowAddr() < function.GetHighAddr();
}

}  // namespace qel::core::cppdb
