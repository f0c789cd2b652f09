// What the record-building handlers share: the entry's parent on the scope
// stack, the registration of type records by the rule of their parent, and
// the failure texts of refused or missing records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf2/dwarf2_state.h"
#include "core/loaders/load_text.h"

namespace qel::core::loaders {

inline constexpr std::uint32_t kVoidTypeId = 1;

// The entry's parent: the top of the scope stack ({0, 0} at unit level).
Dwarf2ScopeItem dwarf2Parent(const Dwarf2State& s);
bool isClassTag(std::uint32_t tag);

// A name as the database's writers take it.
inline const char* cName(std::string_view name) { return name.data() ? name.data() : ""; }

template <class... Args>
std::string dwarf2Text(const char* format, Args... args) {
    return loadText(format, args...);
}

[[noreturn]] void throwRefused(std::string text);   // 1585
[[noreturn]] void throwNotFound(std::string text);  // 1584
[[noreturn]] void throwBadEntry(std::string text);  // 1552

// A named type: a member type of an enclosing class, structure or union,
// else in the innermost open scope.
void registerNamedType(Dwarf2State& s, std::unique_ptr<CVType> record, std::string_view name,
                       std::uint32_t id, const char* memberTrace = "\tadd member type: ");
// An unnamed type, found by id only; `what` names it in the failure text.
void registerUnnamedType(Dwarf2State& s, std::unique_ptr<CVType> record, std::uint32_t id, const char* what,
                         std::string_view name = {});
// Notes a record whose referenced type id the end of the load checks.
inline void noteChained(Dwarf2State& s, std::uint32_t id) { s.chainedTypes.push_back(id); }

// Fails the load (1552) when a chain of referenced type ids noted in this
// load (typedef, pointer, reference, const, volatile, array, pointer to
// member) leads back to a record of itself, or when a class is among its
// own bases.
void Dwarf2_CheckTypeChains(Dwarf2State& s);

// Records the load looks up by id: its own writers first, then the reader.
CVFunction* dwarf2FindFunction(std::uint32_t id);
CVVariable* dwarf2FindVariable(std::uint32_t id);
const CVType* dwarf2FindType(std::uint32_t id);

}  // namespace qel::core::loaders
