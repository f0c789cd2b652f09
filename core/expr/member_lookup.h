// Finding a data member of a class, through a qualifier's chain of named
// base classes, and turning an operand into that member.
#pragma once

#include <cstdint>
#include <string>

#include "core/expr/eval_context.h"

class CVType;
class CVVariable;

namespace qel::core::expr {

// Walks the qualifier ("A::B::", runs of colons separate) from class
// owner, moving base into each named base class, then finds name in the
// class reached. A first piece naming owner itself is skipped; when nothing
// is left after it the look-up fails unless ownClassAllowed. Null when no
// member is found; throws 6421 for an unknown base, 6423 for a base location
// that does not evaluate.
const CVVariable* lookUpMember(EvalContext& context, const CVType* owner, std::uint32_t& base,
                               const std::string& name, const std::string& qualifier,
                               bool ownClassAllowed);

// The entry becomes member of the object at base: an address object, a
// value read at once, or a bit-field value.
void takeMember(EvalContext& context, EvalOperand& entry, const CVVariable& member,
                std::uint32_t base);

}  // namespace qel::core::expr
