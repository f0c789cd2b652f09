// Reading a repeated type definition once. Every unit that includes a header
// repeats its structures, unions, enumerations and typedefs; the first
// definition of each is read as usual, and a later unit's definition that
// repeats it exactly becomes an alias of the first record: its children are
// skipped, its name is entered in the unit, and its ids (the type's and its
// members') answer with the first definition's records.
//
// "Exactly" is decided on the entries themselves. Each candidate has a shape:
// a canonical text of its tag, children and every attribute a handler keeps
// (names by their text, constants and blocks by their bytes, the places in the
// source left out), each referenced entry written out in turn (or as a step
// back to one already written), except that a referenced candidate is written
// as a link. A candidate repeats a definition when their texts are equal and
// every pair of linked entries repeats in turn (a pair met again on the way is
// taken as repeating, which makes types that point to each other compare).
// Such definitions build the same records but for their ids, so every answer
// stays the same. The entries a repeat's references were written out from (its
// base types, pointers, arrays) are read as usual, and their ids also stand
// for the first definition's, for a database that answers ids from what it
// keeps.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/cppdb/type_alias_sink.h"
#include "core/loaders/dwarf2/dwarf2_abbrev.h"

namespace qel::core::loaders {

class Dwarf2ShapeVisits;

// Whether loads share repeated types (on unless switched off); the switch
// lets the same program be read both ways and compared.
void setDwarf2TypeSharing(bool on);
bool dwarf2TypeSharing();

class Dwarf2TypeSharing {
public:
    Dwarf2TypeSharing();
    ~Dwarf2TypeSharing();
    Dwarf2TypeSharing(const Dwarf2TypeSharing&) = delete;
    Dwarf2TypeSharing& operator=(const Dwarf2TypeSharing&) = delete;

    // Forgets every definition: a new load starts.
    void reset();
    // A new unit starts (its abbreviations are `table`): its entries are
    // settled afresh.
    void beginUnit(const Dwarf2AbbrevTable& table);
    // The database's offer of aliases for this load; none (the switch is
    // off, or the database makes no offer) reads every repeat in full.
    void setSink(cppdb::TypeAliasSink* sink) { sink_ = sink; }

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

    // A field of a shape's bytes that a repeat in another unit may hold
    // otherwise: a reference (to the entry written out as a piece, to an
    // entry visited before, to a linked candidate, or one the text leaves
    // out) or a string kept in .debug_str.
    struct Field {
        enum class Kind : std::uint8_t { LeftOut, String, Out, Back, Link };
        std::uint32_t at = 0;  // its first byte's offset in .debug_info
        Kind kind = Kind::LeftOut;
        std::uint32_t form = 0;
        // Out: the piece; Back: the visit; Link: the link.
        std::uint32_t arg = 0;
    };

    // A candidate of this unit as the comparison sees it.
    struct Shape {
        bool valid = false;
        std::string text;
        std::vector<std::uint32_t> links;    // offsets of the linked candidates, in order
        std::vector<std::uint32_t> subtree;  // its own entries, in order
        // The entries written out for its references (not linked), in order.
        std::vector<std::uint32_t> referenced;
        std::uint32_t end = 0;               // where its children end
        std::string_view name;
        // The byte ranges its text was written from: the candidate with its
        // children, and each written-out entry with its own.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
        // The fields of the pieces in the order the text read them, and the
        // entries in the order it visited them.
        std::vector<Field> fields;
        std::vector<std::uint32_t> visits;
    };

private:
    // Candidates that link to each other, directly or not, compared as one.
    static constexpr std::size_t kMaxGroup = 1024;

    // A field of a definition by its piece and its place in it.
    struct PlacedField {
        Field::Kind kind = Field::Kind::LeftOut;
        std::uint32_t form = 0;
        std::uint32_t piece = 0;
        std::uint32_t place = 0;
        // Out: the piece it names; Link: the link; Back: the piece and the
        // place of the entry it names.
        std::uint32_t arg = 0;
        std::uint32_t argPlace = 0;
    };
    // A definition as a unit of one abbreviation table lays it out: its
    // own, or that of a repeat found by its shape. A repeat elsewhere in a
    // unit is checked against it (dwarf2_moved_repeats.cpp).
    struct MovedView {
        std::uint32_t definition = 0;
        std::uint32_t abbreviations = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;  // as in the shape
        std::string bytes;                                   // the pieces' bytes
        bool ownBytes = true;  // else they are the definition's, laid out the same
        std::vector<PlacedField> fields;                     // in the order the text read them
        // Each piece's fields as place and width, and its entries by their
        // place in it, piece after piece (piece p's from the p-th start on).
        std::vector<std::pair<std::uint32_t, std::uint32_t>> skips;
        std::vector<std::uint32_t> skipsFrom;
        std::vector<std::uint32_t> entryPlaces;
        std::vector<std::uint32_t> entriesFrom;
        std::vector<std::uint32_t> pieceBytes;                // where each piece starts in bytes
        std::vector<std::pair<std::uint32_t, std::uint32_t>> referenced;  // piece and place of each
        std::vector<std::uint32_t> subtree;                  // place of each in the first piece
    };
    // A repeat found laid out as a view: the view, and where the offsets of
    // the repeat's pieces begin in movedPieces_.
    struct MovedFind {
        std::uint32_t view = 0;
        std::uint32_t pieces = 0;
    };
    using MovedFinds = std::vector<std::pair<std::uint32_t, MovedFind>>;

    struct Definition {
        const std::string* text = nullptr;
        std::vector<std::uint32_t> links;  // definition numbers
        std::vector<std::uint32_t> ids;    // the entries of its subtree, in order
        std::vector<std::uint32_t> referenced;
        // What a repeat laid out byte for byte as the definition is checked
        // against: the unit's start and abbreviations, the bytes of the
        // pieces, the linked candidates' offsets, the end and the name.
        std::uint32_t unit = 0;
        std::uint32_t abbreviations = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
        std::string bytes;
        std::vector<std::uint32_t> linkOffsets;
        std::uint32_t end = 0;
        std::string name;
        // The abbreviation tables its moved views are laid out for.
        std::vector<std::uint32_t> movedViews;
    };
    struct Settled {
        std::uint32_t definition = 0;
        bool first = false;  // read in full, as the definition itself
        bool laidOut = false;  // a repeat found byte for byte, without a shape
        bool moved = false;    // a repeat laid out as the definition elsewhere, without a shape
    };
    using Assumed = std::unordered_map<std::uint32_t, std::uint32_t>;

    const Shape& shapeOf(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset);
    bool groupValid(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset);
    bool repeats(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset, std::uint32_t definition,
                 Assumed& assumed);
    std::optional<std::uint32_t> findDefinition(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset);
    std::uint32_t define(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset);
    std::optional<std::uint32_t> alias(std::uint32_t offset, const Settled& settled);
    bool laidOutAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t definition, Assumed& assumed);
    bool findLaidOut(const Dwarf2State& s, std::uint32_t offset);
    // Keeps the shape's layout as a view of the definition, once for each
    // abbreviation table.
    void addMovedView(const Dwarf2State& s, const Shape& shape, std::uint32_t definition);
    static std::string movedKey(std::uint32_t abbreviations, std::string_view name);
    bool movedAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t definition, Assumed& assumed,
                    MovedFinds& finds);
    bool movedViewAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t view, Assumed& assumed,
                        MovedFinds& finds);
    bool findMoved(const Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset);

    cppdb::TypeAliasSink* sink_ = nullptr;
    std::vector<Definition> definitions_;
    std::unordered_multimap<std::string, std::uint32_t> byText_;
    // This unit's candidates: their shapes (by their place in shapePool_,
    // whose first shapesUsed_ shapes are this unit's and whose others keep
    // their room for the next units), and those settled as a first
    // definition or a repeat.
    std::unordered_map<std::uint32_t, std::size_t> shapes_;
    std::deque<Shape> shapePool_;
    std::size_t shapesUsed_ = 0;
    std::unique_ptr<Dwarf2ShapeVisits> visits_;
    std::unordered_map<std::uint32_t, Settled> settled_;
    // Written-out entries of this unit already given an alias: those of
    // the unit by their place in it, from aliasedFrom_ on, any others in the
    // set.
    static constexpr std::uint32_t kNoUnit = ~0u;
    bool aliased(std::uint32_t id) const;
    void markAliased(std::uint32_t id);
    std::vector<bool> aliasedInUnit_;
    std::uint32_t aliasedFrom_ = kNoUnit;
    std::unordered_set<std::uint32_t> aliasedReferences_;
    // Abbreviation tables by their content, and the current unit's.
    std::unordered_map<std::string, std::uint32_t> abbreviationTables_;
    std::string abbreviationContent_;  // the current unit's, as the key is made
    // The candidates a group check met and has yet to look at.
    std::unordered_set<std::uint32_t> groupSeen_;
    std::vector<std::uint32_t> groupWork_;
    std::uint32_t abbreviations_ = 0;
    // Definitions by their abbreviation table and their place in their unit.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byPlace_;
    // Definitions by their abbreviation table and name, and the written-out
    // entries of this unit's repeats found laid out elsewhere, in the order
    // of their definitions'.
    std::vector<MovedView> movedViews_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> byName_;  // view numbers
    std::unordered_map<std::uint32_t, MovedFind> movedFound_;
    // This unit's repeats' piece offsets, and the links a comparison has
    // yet to follow (both reused from comparison to comparison).
    std::vector<std::uint32_t> movedPieces_;
    std::vector<std::uint32_t> movedLinks_;
    MovedFinds movedPending_;
    std::vector<std::uint32_t> aliasSubtree_;
};

}  // namespace qel::core::loaders
