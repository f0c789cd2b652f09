// What a database offers a reader that reads a repeated type definition once:
// the repeat's name entered where its own record would have been named, and
// its ids answered with the first definition's records. A database without
// this offer gets every repeat read in full.
#pragma once

#include <cstdint>
#include <span>

#include "core/api/cppdb.h"
#include "core/cppdb/id_aliases.h"

namespace qel::core::cppdb {

class TypeAliasSink {
public:
    virtual ~TypeAliasSink() = default;
    // Names the type `id` in the innermost open scope, as a writer of a named
    // type does, and makes the ranges answer with the records their targets
    // have. False, with nothing entered, when the type the id stands for is
    // not held or a range overlaps one already given.
    virtual bool AliasType(const char* name, std::uint32_t id, std::span<const IdRange> ranges) = 0;
};

// The database's offer, or null when it makes none.
inline TypeAliasSink* typeAliasSink(CCppDB* database) { return dynamic_cast<TypeAliasSink*>(database); }

}  // namespace qel::core::cppdb
