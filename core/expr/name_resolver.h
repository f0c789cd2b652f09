// Turns names into operands: variables of a scope, members of the object
// `this` points to, functions, and designators that pick one overload or an
// operator function.
#pragma once

#include <string>

#include "core/api/cexp.h"
#include "core/expr/eval_context.h"

namespace qel::core::expr {

// Fills the identifier's operand; false when nothing was found (the detail
// number says why, except for a location that does not evaluate: the name
// then stays unresolved and later shows as not active). scope, when given,
// qualifies the name.
bool resolveName(EvalContext& context, EvalOperand& operand, int mode, const std::string* scope);

// The designator from first (a parameter or operator bracket) up to closing
// (a function or operator designator) as a function operand; throws 6406
// when the database holds no such function.
EvalOperand resolveDesignator(const Symbol_Node_tag* first, const Symbol_Node_tag* closing);

}  // namespace qel::core::expr
