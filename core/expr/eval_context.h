// What one operator or name resolution works with during a walk.
#pragma once

#include "core/expr/eval_stack.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/target_access.h"

namespace qel::core::expr {

struct EvalContext {
    EvalStack& stack;
    TargetAccess& target;
    ExpressionEvaluator& state;
};

}  // namespace qel::core::expr
