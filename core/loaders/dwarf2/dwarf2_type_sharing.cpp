#include "core/loaders/dwarf2/dwarf2_type_sharing.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "core/cppdb/type_alias_sink.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_records.h"
#include "core/loaders/dwarf2/dwarf2_values.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

bool sharingSwitch = true;

// Entries a canonical text may visit: a definition that reaches further is
// read in full, so a hostile file cannot make the comparison expensive.
constexpr std::uint32_t kMaxVisits = 4096;
// Candidates that link to each other, directly or not, compared as one.
constexpr std::size_t kMaxGroup = 1024;

// The source position of a definition says nothing about what it builds.
bool leftOut(std::uint32_t attribute) {
    return attribute == dw::at::sibling || attribute == dw::at::decl_file || attribute == dw::at::decl_line ||
           attribute == dw::at::decl_column;
}

// Writes the shape of a candidate.
class ShapeWriter {
public:
    ShapeWriter(Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2TypeSharing::Shape& shape)
        : s_(s), table_(table), shape_(shape) {
        shape_.text.reserve(1024);
        visited_.reserve(64);
    }

    // False when the candidate may not be shared.
    bool root(std::uint32_t offset) {
        try {
            if (!entry(offset, Role::Root, shape_.end)) return false;
            shape_.pieces.insert(shape_.pieces.begin(), {offset, shape_.end - offset});
            return true;
        } catch (const SectionOverrun&) {
        } catch (const CLoadError&) {
        }
        return false;
    }

private:
    // Root: the candidate; Member: one of its children (members and
    // enumerators only, without children of their own); Referenced: an entry
    // an attribute names; Inner: a child of a referenced entry.
    enum class Role { Root, Member, Referenced, Inner };

    void put(char c) { shape_.text.push_back(c); }
    void word(std::uint32_t v) {
        const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        shape_.text.append(bytes, 4);
    }

    // A shape visits tens of entries: a search along them beats a hash table.
    std::optional<std::uint32_t> visitIndex(std::uint32_t offset) const {
        for (std::size_t i = 0; i < visited_.size(); ++i)
            if (visited_[i] == offset) return static_cast<std::uint32_t>(i);
        return std::nullopt;
    }

    const Dwarf2AbbrevEntry* abbrevAt(std::uint32_t offset) {
        s_.info.seek(offset);
        const std::uint32_t code = s_.info.uleb128();
        return code == 0 || code >= table_.size() ? nullptr : &table_[code];
    }

    bool entry(std::uint32_t offset, Role role, std::uint32_t& end) {
        if (++visits_ > kMaxVisits) return false;
        if (role == Role::Referenced) {
            if (const auto at = visitIndex(offset)) {
                put('B');
                word(*at);
                return true;
            }
            // Only entries of this unit are written out.
            if (offset < s_.unitOffset || offset >= s_.unitEnd) return false;
            const Dwarf2AbbrevEntry* named = abbrevAt(offset);
            if (!named) return false;
            if (Dwarf2TypeSharing::candidate(*named)) {
                put('G');
                word(static_cast<std::uint32_t>(shape_.links.size()));
                shape_.links.push_back(offset);
                return true;
            }
        } else if (visitIndex(offset)) {
            return false;
        }
        visited_.push_back(offset);
        const Dwarf2AbbrevEntry* abbrev = abbrevAt(offset);
        if (!abbrev) return false;
        if (role == Role::Member &&
            ((abbrev->tag != dw::tag::member && abbrev->tag != dw::tag::enumerator) || abbrev->hasChildren))
            return false;
        if (role == Role::Root || role == Role::Member) shape_.subtree.push_back(offset);
        else shape_.referenced.push_back(offset);
        put('D');
        word(abbrev->tag);
        put(abbrev->hasChildren ? 1 : 0);
        for (const Dwarf2AttrSpec& spec : abbrev->specs) {
            if (leftOut(spec.attribute)) {
                if (!Dwarf2_SkipForm(s_, spec.form)) return false;
                continue;
            }
            put('a');
            word(spec.attribute);
            if (!value(spec, role)) return false;
        }
        std::uint32_t at = static_cast<std::uint32_t>(s_.info.offset());
        if (abbrev->hasChildren) {
            const Role childRole = role == Role::Root ? Role::Member : Role::Inner;
            for (;;) {
                if (at >= s_.unitEnd) return false;
                s_.info.seek(at);
                if (s_.info.uleb128() == 0) {
                    at = static_cast<std::uint32_t>(s_.info.offset());
                    break;
                }
                if (!entry(at, childRole, at)) return false;
            }
            put('E');
        }
        end = at;
        return true;
    }

    bool value(const Dwarf2AttrSpec& spec, Role role) {
        std::uint32_t reference = 0;
        std::string_view string;
        std::span<const std::uint8_t> block;
        if (Dwarf2_ReadReference(s_, spec.form, reference)) {
            const std::size_t next = s_.info.offset();
            const std::size_t written = shape_.referenced.size();
            std::uint32_t end = 0;
            put('r');
            if (!entry(reference, Role::Referenced, end)) return false;
            // Written out (not a link or a step back): its bytes are a piece.
            if (shape_.referenced.size() > written) shape_.pieces.emplace_back(reference, end - reference);
            s_.info.seek(next);
            return true;
        }
        if (Dwarf2_ReadString(s_, spec.form, string)) {
            if (role == Role::Root && spec.attribute == dw::at::name) shape_.name = string;
            put('s');
            shape_.text.append(string);
            put('\0');
            return true;
        }
        if (Dwarf2_ReadBlock(s_, spec.form, block)) {
            put('b');
            word(static_cast<std::uint32_t>(block.size()));
            shape_.text.append(reinterpret_cast<const char*>(block.data()), block.size());
            return true;
        }
        // Constants, flags and addresses by their form and value: a handler
        // may read the same bytes differently by form.
        std::uint32_t unsignedValue = 0;
        std::int32_t signedValue = 0;
        put('c');
        word(spec.form);
        if (Dwarf2_ReadUnsigned(s_, spec.form, unsignedValue) || Dwarf2_ReadAddress(s_, spec.form, unsignedValue)) {
            word(unsignedValue);
            return true;
        }
        if (Dwarf2_ReadConstant(s_, spec.form, signedValue) || Dwarf2_ReadFlag(s_, spec.form, signedValue)) {
            word(static_cast<std::uint32_t>(signedValue));
            return true;
        }
        return false;
    }

    Dwarf2State& s_;
    const Dwarf2AbbrevTable& table_;
    Dwarf2TypeSharing::Shape& shape_;
    std::vector<std::uint32_t> visited_;  // in the order visited
    std::uint32_t visits_ = 0;
};

// The repeat's entries mapped onto the first definition's, runs of equal
// distance as one range.
std::vector<cppdb::IdRange> aliasRanges(const std::vector<std::uint32_t>& repeat,
                                        const std::vector<std::uint32_t>& first) {
    std::vector<cppdb::IdRange> ranges;
    for (std::size_t i = 0; i < repeat.size(); ++i) {
        if (!ranges.empty()) {
            cppdb::IdRange& last = ranges.back();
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

void setDwarf2TypeSharing(bool on) { sharingSwitch = on; }
bool dwarf2TypeSharing() { return sharingSwitch; }

void Dwarf2TypeSharing::reset() {
    definitions_.clear();
    byText_.clear();
    byPlace_.clear();
    abbreviationTables_.clear();
    shapes_.clear();
    settled_.clear();
    aliasedReferences_.clear();
    sink_ = nullptr;
}

void Dwarf2TypeSharing::beginUnit(const Dwarf2AbbrevTable& table) {
    shapes_.clear();
    settled_.clear();
    aliasedReferences_.clear();
    if (!sink_) return;
    // Units whose abbreviations are the same read the same bytes the same way.
    std::string content;
    for (const Dwarf2AbbrevEntry& entry : table) {
        content.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        content.push_back(entry.hasChildren ? 1 : 0);
        for (const Dwarf2AttrSpec& spec : entry.specs) content.append(reinterpret_cast<const char*>(&spec), sizeof spec);
        content.push_back('|');
    }
    abbreviations_ = abbreviationTables_.try_emplace(std::move(content), abbreviationTables_.size() + 1).first->second;
}

namespace {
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
    if (const auto it = settled_.find(offset); it != settled_.end()) return it->second.definition == definition;
    if (const auto it = assumed.find(offset); it != assumed.end()) return it->second == definition;
    if (assumed.size() > kMaxGroup) return false;
    const Definition& d = definitions_[definition];
    if (d.abbreviations != abbreviations_ || d.ids.empty()) return false;
    const std::int64_t shift = std::int64_t{s.unitOffset} - d.unit;
    if (std::int64_t{d.ids.front()} + shift != offset) return false;
    std::size_t at = 0;
    for (const auto& [start, length] : d.pieces) {
        const std::int64_t here = start + shift;
        if (here < s.unitOffset || here + length > s.unitEnd || here + length > std::int64_t(s.info.size()) ||
            std::memcmp(s.info.at(here, length).data(), d.bytes.data() + at, length) != 0)
            return false;
        at += length;
    }
    assumed.emplace(offset, definition);
    for (std::size_t i = 0; i < d.links.size(); ++i)
        if (!laidOutAlike(s, static_cast<std::uint32_t>(d.linkOffsets[i] + shift), d.links[i], assumed)) return false;
    return true;
}

bool Dwarf2TypeSharing::findLaidOut(const Dwarf2State& s, std::uint32_t offset) {
    const auto it = byPlace_.find(placeKey(abbreviations_, offset - s.unitOffset));
    if (it == byPlace_.end()) return false;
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
    const auto [it, fresh] = shapes_.try_emplace(offset);
    if (fresh) {
        const std::size_t resume = s.info.offset();
        it->second.valid = ShapeWriter(s, table, it->second).root(offset);
        s.info.seek(resume);
    }
    return it->second;
}

// Whether every candidate the entry links to, directly or not, may be
// shared; a group too large to compare is not.
bool Dwarf2TypeSharing::groupValid(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset) {
    std::unordered_map<std::uint32_t, bool> seen{{offset, true}};
    std::vector<std::uint32_t> work{offset};
    while (!work.empty()) {
        const std::uint32_t at = work.back();
        work.pop_back();
        if (settled_.count(at)) continue;
        const Shape& shape = shapeOf(s, table, at);
        if (!shape.valid) return false;
        for (const std::uint32_t link : shape.links)
            if (seen.emplace(link, true).second) work.push_back(link);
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
    for (auto it = from; it != to; ++it) {
        Assumed assumed;
        if (!repeats(s, table, offset, it->second, assumed)) continue;
        for (const auto& [entry, definition] : assumed) settled_[entry] = {definition, false};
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
    byPlace_[placeKey(abbreviations_, offset - s.unitOffset)].push_back(number);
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
    definitions_[number].links = std::move(links);
    return number;
}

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
        if (!aliasedReferences_.count(id)) ranges.push_back({id, id + 1, target});
    };
    if (settled.laidOut) {
        // Laid out as the definition: its entries are the definition's moved
        // by the distance between the two.
        const std::uint32_t shift = offset - d.ids.front();
        end = d.end + shift;
        name = d.name.c_str();
        ranges.push_back({offset, end, d.ids.front()});
        for (const std::uint32_t id : d.referenced) addReferenced(id + shift, id);
    } else {
        const Shape& shape = shapes_.at(offset);
        if (d.ids.size() != shape.subtree.size() || d.referenced.size() != shape.referenced.size())
            return std::nullopt;
        end = shape.end;
        name = cName(shape.name);
        ranges = aliasRanges(shape.subtree, d.ids);
        for (std::size_t i = 0; i < shape.referenced.size(); ++i) addReferenced(shape.referenced[i], d.referenced[i]);
    }
    if (!sink_->AliasType(name, offset, ranges)) return std::nullopt;
    for (const cppdb::IdRange& range : ranges)
        if (range.high == range.low + 1) aliasedReferences_.insert(range.low);
    Dwarf2_Trace("\talias type: ");
    return end;
}

std::optional<std::uint32_t> Dwarf2TypeSharing::offer(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                                      const Dwarf2AbbrevEntry& entry, std::uint32_t entryOffset) {
    if (!sink_ || !candidate(entry)) return std::nullopt;
    const std::size_t resume = s.info.offset();
    if (!settled_.count(entryOffset) && !findLaidOut(s, entryOffset)) {
        const bool shared = groupValid(s, table, entryOffset);
        if (shared && !findDefinition(s, table, entryOffset)) define(s, table, entryOffset);
        s.info.seek(resume);
    }
    const auto settled = settled_.find(entryOffset);
    if (settled == settled_.end() || settled->second.first) return std::nullopt;
    return alias(entryOffset, settled->second);
}

}  // namespace qel::core::loaders
