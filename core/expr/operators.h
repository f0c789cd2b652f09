// The operators of the evaluation: each pops its operands from the stack
// and pushes one result, or throws a Refusal with its number.
#pragma once

#include "core/expr/eval_context.h"

namespace qel::core::expr {

// Pops the operator entry the walk has just pushed and applies it.
void evalOperator(EvalContext& context);

void evalArithmetic(EvalContext& context, std::int32_t op);
void evalNegate(EvalContext& context);
void evalDereference(EvalContext& context);
void evalAddressOf(EvalContext& context);
void evalSubscript(EvalContext& context);
void evalMemberAccess(EvalContext& context, bool throughPointer);
void evalMemberPointer(EvalContext& context, bool throughPointer);
void evalBasicCast(EvalContext& context, const EvalOperand& castNode);
void evalNamedCast(EvalContext& context);
void evalSizeofExpression(EvalContext& context);
void evalSizeofBasicType(EvalContext& context);
void evalSizeofNamedType(EvalContext& context);
void evalAssignment(EvalContext& context);

}  // namespace qel::core::expr
