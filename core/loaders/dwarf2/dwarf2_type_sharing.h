// Reading a repeated type definition once. Every unit that includes a header
// repeats its structures, unions and enumerations; the first definition of
// each is read as usual, and a later unit's definition that repeats it
// exactly becomes an alias of the first record: its children are skipped,
// its name is entered in the unit, and its ids (the type's and its members')
// answer with the first definition's records.
//
// "Exactly" is decided on the entries themselves: each candidate is turned
// into a canonical text of its tag, children and every attribute a handler
// keeps (names by their text, constants and blocks by their bytes, the
// places in the source left out), with each referenced entry written out in
// turn, by the number of a definition already settled in this unit, or as a
// step back to an entry of the same text. Two definitions with the same text
// build the same records but for their ids, so every answer stays the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_abbrev.h"

namespace qel::core::loaders {

// Whether loads share repeated types (on unless switched off); the switch
// lets the same program be read both ways and compared.
void setDwarf2TypeSharing(bool on);
bool dwarf2TypeSharing();

class Dwarf2TypeSharing {
public:
    // Forgets every definition: a new load starts.
    void reset();
    // A new unit starts: its entries are settled afresh.
    void beginUnit();
    // Whether the load may alias (the switch is on and the database takes
    // aliases).
    bool active() const { return active_; }
    void setActive(bool on) { active_ = on; }

    // Offers the entry at entryOffset (whose abbreviation is `entry`, the
    // info position just past its code) for sharing. When it repeats a first
    // definition and the database took the alias, returns the offset where
    // its children end (the caller continues there). Otherwise returns
    // nothing with the info position unchanged; a definition seen for the
    // first time is remembered for the units after.
    std::optional<std::uint32_t> offer(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                       const Dwarf2AbbrevEntry& entry, std::uint32_t entryOffset);

    // Whether an entry at the top of a unit may be offered.
    static bool candidate(const Dwarf2AbbrevEntry& entry);

private:
    struct Definition {
        std::uint32_t number = 0;
        std::vector<std::uint32_t> ids;  // the entries of its subtree, in order
    };
    bool active_ = false;
    std::unordered_map<std::string, Definition> definitions_;
    // Entries of this unit settled as a definition (first or repeat): offset
    // -> definition number.
    std::unordered_map<std::uint32_t, std::uint32_t> settled_;
};

}  // namespace qel::core::loaders
