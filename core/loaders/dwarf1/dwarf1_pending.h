// The pending member tables: records whose class (or enumeration) is not
// registered yet when their entry is read wait here, under their own id,
// until the compilation unit ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/loaders/dwarf1/dwarf1_state.h"

namespace qel::core::loaders {

// Each keeps the record under `id` (replacing an entry there) and names it
// `name` until it is registered.
bool Dwarf1_AddTempMemberType(Dwarf1State& s, std::string_view name, std::unique_ptr<CVType> record,
                              std::uint32_t id, std::uint32_t owner);
bool Dwarf1_AddTempMemberVariable(Dwarf1State& s, std::string_view name, std::unique_ptr<CVVariable> record,
                                  std::uint32_t id, std::uint32_t owner);
// The function is already in the database (named at once); only its class
// is waited for.
bool Dwarf1_AddTempMemberFunction(Dwarf1State& s, std::string_view name, CVFunction* record, std::uint32_t id,
                                  std::uint32_t owner);
bool Dwarf1_AddTempStaticMember(Dwarf1State& s, std::string_view name, std::unique_ptr<CVVariable> record,
                                std::uint32_t id, std::uint32_t owner);

CVType* Dwarf1_FindTempMemberType(Dwarf1State& s, std::uint32_t id);
CVVariable* Dwarf1_FindTempMemberVariable(Dwarf1State& s, std::uint32_t id);
CVFunction* Dwarf1_FindTempMemberFunction(Dwarf1State& s, std::uint32_t id);

// Registers every pending record with its class: member types in passes
// until none is left or a pass registers nothing, then member variables,
// member functions and static members. False when one cannot be
// registered. The tables are empty afterwards either way.
bool Dwarf1_AddTempMembers(Dwarf1State& s);
// Drops every pending entry and the records nothing else holds.
void Dwarf1_ClearTempTables(Dwarf1State& s);

}  // namespace qel::core::loaders
