// Types a cast needs that the program's debugging information may not hold,
// registered in the database, which owns them.
#pragma once

#include <cstdint>

class CVType;

namespace qel::core::expr {

// depth pointer levels (each of the target's pointer size) over a basic
// type; 6411 when the database refuses it.
const CVType* makeBasicType(std::uint32_t kind, std::uint32_t size, bool isSigned,
                            std::uint32_t depth, std::uint32_t pointerSize);
// depth pointer levels over a copy of the named type and of every type its
// chain refers to.
const CVType* makePointerToNamedType(const CVType* named, std::uint32_t depth,
                                     std::uint32_t pointerSize);

}  // namespace qel::core::expr
