/*
 * Finds type definitions that a later entry repeats and records each repeat as an alias of the
 * first. offer() is the way in: it compares bytes at the same place in the unit, then asks
 * findMoved(), then compares canonical texts, and keeps the outcome in settled_. A first
 * definition yields nothing; a repeat goes to alias(), which maps its entry ids onto the
 * definition's for the sink. Definitions last until reset(), while shapes and outcomes belong to
 * one unit, so beginUnit() must run before a unit's entries are offered.
 */
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "core/cppdb/type_alias_sink.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_records.h"
#include "core/loaders/dwarf2/dwarf2_shape_writer.h"
#include "core/loaders/dwarf2/dwarf2_values.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

bool sharingSwitch = true;


// The repeat's entries mapped onto the first definition's, runs of equal
// distance as one range.
std::vector<cppdb::IdRange> aliasRanges(const std::vector<std::uint32_t>& repeat,
                                        const std::vector<std::uint32_t>& first) {
    // For repeat {100, 104, 110} and first {40, 44, 50} the distance stays 60, so one range, 100
    // up to but not including 111, maps onto 40. Were the last target 60, id 110 would get its own
    // range.
    std::vector<cppdb::IdRange> ranges;
    for (std::size_t i = 0; i < repeat.size(); ++i) {
        if (!ranges.empty()) {
            cppdb::IdRange& last = ranges.back();
            // The 64-bit sum cannot wrap into a false match, and an entry lying before the range's
            // end starts a new range rather than shortening this one.
            if (std::uint64_t{last.target} + (repeat[i] - last.low) == first[i] && repeat[i] >= last.high) {
                last.high = repeat[i] + 1;
                continue;
            }
        }
        ranges.push_back({repeat[i], repeat[i] + 1, first[i]});
    }
    return ranges;
}

}  // namespace

Dwarf2TypeSharing::Dwarf2TypeSharing() : visits_(std::make_unique<Dwarf2ShapeVisits>()) {}
Dwarf2TypeSharing::~Dwarf2TypeSharing() = default;

void setDwarf2TypeSharing(bool on) { sharingSwitch = on; }
bool dwarf2TypeSharing() { return sharingSwitch; }

void Dwarf2TypeSharing::reset() {
    definitions_.clear();
    byText_.clear();
    byPlace_.clear();
    byName_.clear();
    movedViews_.clear();
    movedFound_.clear();
    movedPieces_.clear();
    abbreviationTables_.clear();
    shapes_.clear();
    shapePool_.clear();
    shapesUsed_ = 0;
    visits_->forgetPieces();
    settled_.clear();
    aliasedReferences_.clear();
    aliasedFrom_ = kNoUnit;
    sink_ = nullptr;
}

void Dwarf2TypeSharing::beginUnit(const Dwarf2AbbrevTable& table) {
    shapes_.clear();
    shapesUsed_ = 0;
    visits_->forgetPieces();
    movedFound_.clear();
    movedPieces_.clear();
    settled_.clear();
    aliasedReferences_.clear();
    aliasedFrom_ = kNoUnit;
    if (!sink_) return;
    // Units whose abbreviations are the same read the same bytes the same way.
    std::string& content = abbreviationContent_;
    content.clear();
    for (const Dwarf2AbbrevEntry& entry : table) {
        content.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        content.push_back(entry.hasChildren ? 1 : 0);
        for (const Dwarf2AttrSpec& spec : entry.specs) content.append(reinterpret_cast<const char*>(&spec), sizeof spec);
        content.push_back('|');
    }
    const auto known = abbreviationTables_.find(content);
    abbreviations_ = known != abbreviationTables_.end()
                         ? known->second
                         : abbreviationTables_.emplace(content, abbreviationTables_.size() + 1).first->second;
}

namespace {
// The table's number fills the high half and the place in the unit the low one: table 2 and place
// 0x40 give 0x200000040.
std::uint64_t placeKey(std::uint32_t abbreviations, std::uint32_t place) {
    return std::uint64_t{abbreviations} << 32 | place;
}
}  // namespace

// A repeat laid out byte for byte as the definition, at the same place in a
// unit whose abbreviations are the same, with the same bytes in every piece
// (strings in .debug_str by the same offset, references by the same place),
// has the definition's text without its shape being made; its linked
// candidates must repeat the definition's in turn.
bool Dwarf2TypeSharing::laidOutAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t definition,
                                     Assumed& assumed) {
    // An entry matched before agrees with that definition and no other, which also ends the walk
    // when links lead back to an entry still being compared.
    if (const auto it = settled_.find(offset); it != settled_.end()) return it->second.definition == definition;
    if (const auto it = assumed.find(offset); it != assumed.end()) return it->second == definition;
    if (assumed.size() > kMaxGroup) return false;
    const Definition& d = definitions_[definition];
    if (d.abbreviations != abbreviations_ || d.ids.empty()) return false;
    // With the definition's unit at 0x100 and this one at 0x500 the shift is 0x400, so a
    // definition at 0x140 can only be matched by an entry at 0x540.
    const std::int64_t shift = std::int64_t{s.unitOffset} - d.unit;
    if (std::int64_t{d.ids.front()} + shift != offset) return false;
    std::size_t at = 0;
    for (const auto& [start, length] : d.pieces) {
        // The bytes of all pieces lie one after another in d.bytes. The bounds are tested before
        // the bytes are read, because a place that fits the definition's unit may lie past the end
        // of this one.
        const std::int64_t here = start + shift;
        if (here < s.unitOffset || here + length > s.unitEnd || here + length > std::int64_t(s.info.size()) ||
            std::memcmp(s.info.at(here, length).data(), d.bytes.data() + at, length) != 0)
            return false;
        at += length;
    }
    assumed.emplace(offset, definition);
    // linkOffsets tell where the links lay in the definition's unit, links which definitions they
    // settled on; the entry at the shifted offset must match that very definition.
    for (std::size_t i = 0; i < d.links.size(); ++i)
        if (!laidOutAlike(s, static_cast<std::uint32_t>(d.linkOffsets[i] + shift), d.links[i], assumed)) return false;
    return true;
}

bool Dwarf2TypeSharing::findLaidOut(const Dwarf2State& s, std::uint32_t offset) {
    const auto it = byPlace_.find(placeKey(abbreviations_, offset - s.unitOffset));
    if (it == byPlace_.end()) return false;
    // Several definitions can stand at one place under one table. Each try starts with an empty
    // Assumed, so a failed one settles nothing.
    for (const std::uint32_t definition : it->second) {
        Assumed assumed;
        if (!laidOutAlike(s, offset, definition, assumed)) continue;
        for (const auto& [entry, found] : assumed) settled_[entry] = {found, false, true};
        return true;
    }
    return false;
}

bool Dwarf2TypeSharing::candidate(const Dwarf2AbbrevEntry& entry) {
    // A header's typedefs repeat with its structures, and a unit's variables
    // are mostly declared through them.
    if (entry.tag == dw::tag::typedef_) return !entry.hasChildren;
    return entry.hasChildren && (entry.tag == dw::tag::structure_type || entry.tag == dw::tag::union_type ||
                                 entry.tag == dw::tag::enumeration_type || entry.tag == dw::tag::class_type);
}

const Dwarf2TypeSharing::Shape& Dwarf2TypeSharing::shapeOf(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                                           std::uint32_t offset) {
    // An offset gets its shape once a unit, and one that may not be shared is kept too, with valid
    // unset. Callers hold the returned reference across further calls, so shapePool_ must not move
    // its elements as it grows.
    const auto [it, fresh] = shapes_.try_emplace(offset, shapesUsed_);
    if (fresh) {
        if (shapesUsed_ == shapePool_.size()) shapePool_.emplace_back();
        Dwarf2_WriteShape(s, table, *visits_, offset, shapePool_[shapesUsed_++]);
    }
    return shapePool_[it->second];
}

// Whether every candidate the entry links to, directly or not, may be
// shared; a group too large to compare is not.
bool Dwarf2TypeSharing::groupValid(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset) {
    std::unordered_set<std::uint32_t>& seen = groupSeen_;
    std::vector<std::uint32_t>& work = groupWork_;
    seen.clear();
    seen.insert(offset);
    work.assign(1, offset);
    while (!work.empty()) {
        const std::uint32_t at = work.back();
        work.pop_back();
        if (settled_.count(at)) continue;
        const Shape& shape = shapeOf(s, table, at);
        if (!shape.valid) return false;
        // The set lets a link into the work list once, so cycles end, and it counts the starting
        // entry towards kMaxGroup.
        for (const std::uint32_t link : shape.links)
            if (seen.insert(link).second) work.push_back(link);
        if (seen.size() > kMaxGroup) return false;
    }
    return true;
}

bool Dwarf2TypeSharing::repeats(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset,
                                std::uint32_t definition, Assumed& assumed) {
    if (const auto it = settled_.find(offset); it != settled_.end()) return it->second.definition == definition;
    if (const auto it = assumed.find(offset); it != assumed.end()) return it->second == definition;
    if (assumed.size() > kMaxGroup) return false;
    const Shape& shape = shapeOf(s, table, offset);
    const Definition& d = definitions_[definition];
    // Equal texts are not enough: two structures with a pointer to B can read the same while their
    // Bs differ, so the links are compared pairwise below. A definition whose links define() has
    // yet to fill in fails the count against a shape that has links.
    if (!shape.valid || *d.text != shape.text || d.links.size() != shape.links.size()) return false;
    // Taken as repeating while its links are compared: a pair met again on
    // the way agrees with itself.
    assumed.emplace(offset, definition);
    for (std::size_t i = 0; i < shape.links.size(); ++i)
        if (!repeats(s, table, shape.links[i], d.links[i], assumed)) return false;
    return true;
}

std::optional<std::uint32_t> Dwarf2TypeSharing::findDefinition(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                                               std::uint32_t offset) {
    const Shape& shape = shapeOf(s, table, offset);
    const auto [from, to] = byText_.equal_range(shape.text);
    // One text can have several definitions, told apart by what their links settled on; the first
    // whose whole group agrees is taken.
    for (auto it = from; it != to; ++it) {
        Assumed assumed;
        if (!repeats(s, table, offset, it->second, assumed)) continue;
        for (const auto& [entry, definition] : assumed) {
            settled_[entry] = {definition, false};
            addMovedView(s, shapeOf(s, table, entry), definition);
        }
        return it->second;
    }
    return std::nullopt;
}

std::uint32_t Dwarf2TypeSharing::define(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset) {
    const Shape& shape = shapeOf(s, table, offset);
    const auto number = static_cast<std::uint32_t>(definitions_.size());
    const auto keyed = byText_.emplace(shape.text, number);
    Definition d;
    d.text = &keyed->first;
    d.ids = shape.subtree;
    d.referenced = shape.referenced;
    d.unit = s.unitOffset;
    d.abbreviations = abbreviations_;
    d.pieces = shape.pieces;
    for (const auto& [start, length] : shape.pieces)
        d.bytes.append(reinterpret_cast<const char*>(s.info.at(start, length).data()), length);
    d.linkOffsets = shape.links;
    d.end = shape.end;
    d.name = std::string(shape.name);
    definitions_.push_back(std::move(d));
    addMovedView(s, shape, number);
    byPlace_[placeKey(abbreviations_, offset - s.unitOffset)].push_back(number);
    // Settled before its links are, or a cycle would define without end. If A becomes 5 and links
    // to B, B becomes 6 and finds A settled as 5, after which A's links are filled with 6.
    settled_[offset] = {number, true};
    // The candidates it links to are settled too: as repeats where they
    // repeat a definition, else as first definitions of their own.
    std::vector<std::uint32_t> links;
    links.reserve(shape.links.size());
    for (const std::uint32_t link : shape.links) {
        if (const auto it = settled_.find(link); it != settled_.end()) links.push_back(it->second.definition);
        else if (const auto found = findDefinition(s, table, link)) links.push_back(*found);
        else links.push_back(define(s, table, link));
    }
    // Looked up again by number, since the calls above may have grown definitions_.
    definitions_[number].links = std::move(links);
    return number;
}

bool Dwarf2TypeSharing::aliased(std::uint32_t id) const {
    // Ids in the current unit have a flag each, counted from its start: in a unit at 0x500, id
    // 0x540 is flag 0x40. The first test keeps the unsigned subtraction from wrapping.
    if (id >= aliasedFrom_ && id - aliasedFrom_ < aliasedInUnit_.size()) return aliasedInUnit_[id - aliasedFrom_];
    return aliasedReferences_.count(id) != 0;
}

void Dwarf2TypeSharing::markAliased(std::uint32_t id) {
    if (id >= aliasedFrom_ && id - aliasedFrom_ < aliasedInUnit_.size()) aliasedInUnit_[id - aliasedFrom_] = true;
    else aliasedReferences_.insert(id);
}

// The outcome passed in must be a repeat's, not a first definition's. Returns the offset where the
// repeat ends, or nothing when its entries do not pair up with the definition's or the sink
// refuses; no id is marked then.
std::optional<std::uint32_t> Dwarf2TypeSharing::alias(std::uint32_t offset, const Settled& settled) {
    const Definition& d = definitions_[settled.definition];
    std::vector<cppdb::IdRange> ranges;
    ranges.reserve(d.referenced.size() + 1);
    std::uint32_t end = 0;
    const char* name = nullptr;
    // The repeat's written-out entries: a shape visits each once.
    const auto addReferenced = [&](std::uint32_t id, std::uint32_t target) {
        // Each on its own: the ids between two of them are other entries,
        // compared with nothing.
        if (!aliased(id)) ranges.push_back({id, id + 1, target});
    };
    if (settled.moved) {
        // Laid out as the definition elsewhere: its own entries the
        // definition's moved by the distance between the two, the written-out
        // ones where the comparison found them.
        const auto found = movedFound_.find(offset);
        if (found == movedFound_.end()) return std::nullopt;
        const MovedView& view = movedViews_[found->second.view];
        const std::uint32_t* pieces = movedPieces_.data() + found->second.pieces;
        if (view.referenced.size() != d.referenced.size() || view.subtree.size() != d.ids.size())
            return std::nullopt;
        end = offset + view.pieces.front().second;
        name = d.name.c_str();
        std::vector<std::uint32_t>& subtree = aliasSubtree_;
        subtree.clear();
        for (const std::uint32_t place : view.subtree) subtree.push_back(offset + place);
        ranges = aliasRanges(subtree, d.ids);
        // A referenced entry is given by the number of its piece and its place in that piece: with
        // {2, 8} and the third piece found at 0x600, the id is 0x608.
        for (std::size_t i = 0; i < d.referenced.size(); ++i)
            addReferenced(pieces[view.referenced[i].first] + view.referenced[i].second, d.referenced[i]);
    } else if (settled.laidOut) {
        // Laid out as the definition: its entries are the definition's moved
        // by the distance between the two.
        const std::uint32_t shift = offset - d.ids.front();
        end = d.end + shift;
        name = d.name.c_str();
        // One range covers the entry and its children: a definition from 0x140 to 0x180 repeated
        // at 0x540 maps 0x540 to 0x580 onto 0x140. A referenced entry at 0x120 then has its repeat
        // at 0x520.
        ranges.push_back({offset, end, d.ids.front()});
        for (const std::uint32_t id : d.referenced) addReferenced(id + shift, id);
    } else {
        const Shape& shape = shapePool_[shapes_.at(offset)];
        if (d.ids.size() != shape.subtree.size() || d.referenced.size() != shape.referenced.size())
            return std::nullopt;
        end = shape.end;
        name = cName(shape.name);
        ranges = aliasRanges(shape.subtree, d.ids);
        for (std::size_t i = 0; i < shape.referenced.size(); ++i) addReferenced(shape.referenced[i], d.referenced[i]);
    }
    if (!sink_->AliasType(name, offset, ranges)) return std::nullopt;
    // Referenced entries are added as ranges of one id. Marking these keeps another repeat that
    // reaches the same entry, such as a common base type, from handing it to the sink again.
    for (const cppdb::IdRange& range : ranges)
        if (range.high == range.low + 1) markAliased(range.low);
    Dwarf2_Trace("\talias type: ");
    return end;
}

std::optional<std::uint32_t> Dwarf2TypeSharing::offer(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                                      const Dwarf2AbbrevEntry& entry, std::uint32_t entryOffset) {
    if (!sink_ || !candidate(entry)) return std::nullopt;
    if (aliasedFrom_ != s.unitOffset) {
        aliasedFrom_ = s.unitOffset;
        aliasedInUnit_.assign(s.unitEnd - s.unitOffset, false);
    }
    const std::size_t resume = s.info.offset();
    // The comparisons run in turn and stop at the first that settles the entry, so shapes are
    // written for a whole group only when the earlier ones fail.
    if (!settled_.count(entryOffset) && !findLaidOut(s, entryOffset) && !findMoved(s, table, entryOffset)) {
        // This check has to pass before define(), which settles every linked candidate without
        // testing its shape again.
        const bool shared = groupValid(s, table, entryOffset);
        if (shared && !findDefinition(s, table, entryOffset)) define(s, table, entryOffset);
        s.info.seek(resume);
    }
    const auto settled = settled_.find(entryOffset);
    // No outcome means the group may not be shared. A first definition is what repeats point to,
    // so it gets no alias either.
    if (settled == settled_.end() || settled->second.first) return std::nullopt;
    return alias(entryOffset, settled->second);
}

}  // namespace qel::core::loaders
