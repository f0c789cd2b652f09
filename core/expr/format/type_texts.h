// The type column: a type's base name, and the decorated text of a result
// record with pointer stars, reference mark, array counts and "() ".
#pragma once

#include <string>

class CVFunction;
class CVType;

namespace qel::core::expr::format {

// The name of the innermost type of the chain: typedef names never show.
std::string baseTypeName(const CVType* type);
// Empty when there is neither type nor function.
std::string decoratedTypeText(const CVType* type, const CVFunction* function, bool isReference);

}  // namespace qel::core::expr::format
