// Walks along type records: qualifier layers, referenced types, the end of a
// chain and the size of the element a pointer or an array steps over. Every
// walk is bounded, so a looping chain fails with 6418 instead of hanging.
#pragma once

#include <cstdint>

class CVType;

namespace qel::core::expr::types {

// Longest chain of referenced types a walk follows.
inline constexpr int kMaxChain = 4096;

// The record of an id; id 0 is the no-type record of kind 0 that ends every
// chain. Null when the database holds no record of the id.
const CVType* byId(std::uint32_t id);
// Typedef, const and volatile layers removed (and reference layers when
// asked); 6411 for a missing record.
const CVType* unqualified(const CVType* type, bool alsoReference = false);
// The type a type refers to, unqualified: a pointer's pointee, an array's
// element; 6411 when missing.
const CVType* referenced(const CVType* type);
// The last type before the chain of referenced types reaches the no-type
// record (or a missing one); the type itself when it refers to nothing.
const CVType* chainEnd(const CVType* type);
// How far one step moves over elements of type element: an array steps over
// all its elements, a pointer over itself, anything else over the scalar or
// aggregate at the end of its qualifiers.
std::uint32_t elementStep(const CVType* element);

bool isAggregate(std::uint32_t kind);  // struct, union, array, class
bool isClass(std::uint32_t kind);      // struct, union, class
bool isPointer(std::uint32_t kind);    // pointer, pointer to member
bool isEightByte(std::uint32_t kind);  // double, long long, long double
// Double, float, long long and long double: kinds the arithmetic refuses.
bool refusesArithmetic(std::uint32_t kind);
// A pointer, reference or member pointer that holds a 16-bit address.
bool isNearPointer(const CVType* type);

}  // namespace qel::core::expr::types
