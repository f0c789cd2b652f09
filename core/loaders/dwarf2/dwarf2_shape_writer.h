// The canonical text of a candidate for type sharing (see
// dwarf2_type_sharing.h): its tag, children and every attribute a handler
// keeps, each referenced entry written out in turn or as a step back, a
// referenced candidate as a link.
//
// A load makes such a text for every candidate of every unit, so the writer
// reads the unit's bytes itself, bounded by the unit, rather than through the
// section cursor, and remembers the entries a text visited in a small hash
// table rather than in a list it searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_abbrev.h"
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"

namespace qel::core::loaders {

// Entries one text may visit: a definition that reaches further is read in
// full, so a hostile file cannot make the comparison expensive.
inline constexpr std::uint32_t kDwarf2MaxShapeVisits = 4096;

// Which entries the text being written visited, and in what order (a table
// of fixed size (twice the visits a text may make) whose slots are marked
// with the number of the text that filled them, so that nothing is cleared
// between texts), and the room the text is written in.
class Dwarf2ShapeVisits {
public:
    // A new text: every entry marked before is forgotten.
    void beginText();
    // The visit number of the entry at `offset` in this text, or -1.
    std::int64_t find(std::uint32_t offset) const {
        for (std::size_t at = home(offset);; at = (at + 1) & kSlotMask) {
            const Slot& slot = slots_[at];
            if (slot.text != text_) return -1;
            if (slot.offset == offset) return slot.index;
        }
    }
    // At most kDwarf2MaxShapeVisits entries a text.
    void mark(std::uint32_t offset, std::uint32_t index) { markNew(offset, index); }
    // Marks the entry unless it was marked in this text already; whether it
    // was not.
    bool markNew(std::uint32_t offset, std::uint32_t index) {
        std::size_t at = home(offset);
        for (; slots_[at].text == text_; at = (at + 1) & kSlotMask)
            if (slots_[at].offset == offset) {
                slots_[at].index = index;
                return false;
            }
        slots_[at] = {text_, offset, index};
        return true;
    }
    // Where a text is written before it is whole.
    std::vector<char>& room() { return room_; }

    // The text of a written-out entry of the unit that reaches no candidate
    // and steps back to no entry outside itself, with what writing it adds
    // to the shape: the entries it visits (itself first) and the pieces of
    // the entries it references.
    struct Piece {
        std::string text;
        std::vector<std::uint32_t> entries;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
        // Its fields, the pieces they name counted from its first.
        std::vector<Dwarf2TypeSharing::Field> fields;
        std::uint32_t end = 0;
    };
    const Piece* piece(std::uint32_t offset) const;
    void keepPiece(std::uint32_t offset, Piece piece);
    // A new unit, or a new load: the pieces of the one before are forgotten.
    void forgetPieces() { pieces_.clear(); }

private:
    struct Slot {
        std::uint32_t text = 0;
        std::uint32_t offset = 0;
        std::uint32_t index = 0;
    };
    static constexpr unsigned kSlotBits = 13;
    static_assert((1u << kSlotBits) >= 2 * kDwarf2MaxShapeVisits);
    static constexpr std::size_t kSlotMask = (std::size_t{1} << kSlotBits) - 1;
    static std::size_t home(std::uint32_t offset) { return (offset * 2654435761u) >> (32 - kSlotBits); }
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kSlotBits);
    std::uint32_t text_ = 0;
    std::vector<char> room_;
    std::unordered_map<std::uint32_t, Piece> pieces_;
};

// Fills `shape` (emptied first) for the candidate at `offset` of the current
// unit; false when it may not be shared: an entry it reaches is not one the
// comparison knows, lies outside the unit or is cut off by the unit's end,
// or it reaches too many entries.
bool Dwarf2_WriteShape(const Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2ShapeVisits& visits,
                       std::uint32_t offset, Dwarf2TypeSharing::Shape& shape);

// The name of the candidate at `offset` of the current unit (its DW_AT_name,
// read as a shape reads it); empty when it has none or its entry cannot be
// read.
std::string_view Dwarf2_CandidateName(const Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2ShapeVisits& visits,
                                      std::uint32_t offset);

}  // namespace qel::core::loaders
