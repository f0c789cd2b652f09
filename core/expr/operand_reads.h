// The reading rules every operator shares: scalars by their type's size and
// sign, 8-byte values as two words, pointers by the target's pointer size,
// and the pointer value a pointer-typed operand stands for.
#pragma once

#include <cstdint>
#include <optional>

#include "core/debuginfo/cv_location.h"
#include "core/expr/eval_operand.h"
#include "core/expr/target_access.h"

class CVType;

namespace qel::core::expr {

// The type's size and sign flag; a float is read unsigned.
std::uint32_t readScalar(TargetAccess& target, const CVType* type, std::uint32_t address);
// Reads the object of type at address into the operand: 8-byte kinds into
// its two words, anything else into value.
void readObject(TargetAccess& target, EvalOperand& operand, const CVType* type,
                std::uint32_t address);
// A register object's and a computed pointer's value is their address;
// any other operand's is the pointer stored at its address.
std::uint32_t pointerValue(TargetAccess& target, const EvalOperand& operand);
// The offset a member's or base's location gives within its object, or the
// address of a static member; nothing when it does not evaluate.
std::optional<std::uint32_t> locationOffset(const CVLocationList* steps);

}  // namespace qel::core::expr
