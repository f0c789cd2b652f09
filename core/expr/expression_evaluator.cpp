/*
 * Holds the single evaluator state, built on first use and shared by every caller.
 */
#include "core/expr/expression_evaluator.h"

namespace qel::core::expr {

ExpressionEvaluator& expressionEvaluator() {
    static ExpressionEvaluator evaluator;
    return evaluator;
}

}  // namespace qel::core::expr
