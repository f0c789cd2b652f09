/*
 * Applies one operator of the postfix walk. The operator's own entry is popped first, which leaves
 * its operands on top of the stack for the eval function chosen by its kind; that function pushes
 * the result. A Refusal thrown on the way passes through to the caller.
 */
#include "core/expr/node_kinds.h"
#include "core/expr/operators.h"

namespace qel::core::expr {

void evalOperator(EvalContext& context) {
    const EvalOperand op = context.stack.pop();
    switch (op.kind) {
    case node::kAdd:
    case node::kSubtract:
    case node::kMultiply:
    case node::kDivide:
    case node::kRemainder: evalArithmetic(context, op.kind); break;
    case node::kNegate: evalNegate(context); break;
    case node::kDereference: evalDereference(context); break;
    case node::kAddressOf: evalAddressOf(context); break;
    case node::kSubscript: evalSubscript(context); break;
    case node::kDot: evalMemberAccess(context, false); break;
    case node::kArrow: evalMemberAccess(context, true); break;
    case node::kDotStar: evalMemberPointer(context, false); break;
    case node::kArrowStar: evalMemberPointer(context, true); break;
    case node::kNamedCast: evalNamedCast(context); break;
    case node::kSizeofExpression: evalSizeofExpression(context); break;
    case node::kSizeofBasicType: evalSizeofBasicType(context); break;
    case node::kSizeofNamedType: evalSizeofNamedType(context); break;
    case node::kAssign: evalAssignment(context); break;
    // Casts to a basic type carry the type's code as their kind; the cast
    // refuses every other kind (&, |, ! among them).
    default: evalBasicCast(context, op); break;
    }
    // Reached only when the operator returned normally: a throw skips this reset, so an error
    // number is cleared by success alone.
    context.state.errorNumber = err::kNone;
}

}  // namespace qel::core::expr
