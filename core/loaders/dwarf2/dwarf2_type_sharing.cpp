#include "core/loaders/dwarf2/dwarf2_type_sharing.h"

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

// The source position of a definition says nothing about what it builds.
bool leftOut(std::uint32_t attribute) {
    return attribute == dw::at::sibling || attribute == dw::at::decl_file || attribute == dw::at::decl_line ||
           attribute == dw::at::decl_column;
}

class CanonicalText {
public:
    CanonicalText(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                  const std::unordered_map<std::uint32_t, std::uint32_t>& settled)
        : s_(s), table_(table), settled_(settled) {}

    // The text of the definition at `offset`, or nothing when it may not be
    // shared; the end of its children on success.
    std::optional<std::uint32_t> root(std::uint32_t offset) {
        try {
            std::uint32_t end = 0;
            if (entry(offset, Role::Root, end)) return end;
        } catch (const SectionOverrun&) {
        } catch (const CLoadError&) {
        }
        return std::nullopt;
    }

    std::string text;
    std::vector<std::uint32_t> subtree;  // the definition's own entries, in order
    std::string_view name;                // the definition's name

private:
    // Root: the definition; Member: one of its children (members and
    // enumerators only, without children of their own); Referenced: an entry
    // an attribute names; Inner: a child of a referenced entry.
    enum class Role { Root, Member, Referenced, Inner };

    void put(char c) { text.push_back(c); }
    void word(std::uint32_t v) {
        const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        text.append(bytes, 4);
    }

    bool entry(std::uint32_t offset, Role role, std::uint32_t& end) {
        if (++visits_ > kMaxVisits) return false;
        if (role == Role::Referenced) {
            if (const auto it = settled_.find(offset); it != settled_.end()) {
                put('R');
                word(it->second);
                return true;
            }
            if (const auto it = visited_.find(offset); it != visited_.end()) {
                put('B');
                word(it->second);
                return true;
            }
            // Only entries of this unit are written out.
            if (offset < s_.unitOffset || offset >= s_.unitEnd) return false;
        } else if (visited_.count(offset)) {
            return false;
        }
        visited_.emplace(offset, static_cast<std::uint32_t>(visited_.size()));
        s_.info.seek(offset);
        const std::uint32_t code = s_.info.uleb128();
        if (code == 0 || code >= table_.size()) return false;
        const Dwarf2AbbrevEntry& abbrev = table_[code];
        if (role == Role::Member &&
            ((abbrev.tag != dw::tag::member && abbrev.tag != dw::tag::enumerator) || abbrev.hasChildren))
            return false;
        if (role == Role::Root || role == Role::Member) subtree.push_back(offset);
        put('D');
        word(abbrev.tag);
        put(abbrev.hasChildren ? 1 : 0);
        for (const Dwarf2AttrSpec& spec : abbrev.specs) {
            if (leftOut(spec.attribute)) {
                if (!Dwarf2_SkipForm(s_, spec.form)) return false;
                continue;
            }
            put('a');
            word(spec.attribute);
            if (!value(spec, role)) return false;
        }
        std::uint32_t at = static_cast<std::uint32_t>(s_.info.offset());
        if (abbrev.hasChildren) {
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
            std::uint32_t ignored = 0;
            put('r');
            if (!entry(reference, Role::Referenced, ignored)) return false;
            s_.info.seek(next);
            return true;
        }
        if (Dwarf2_ReadString(s_, spec.form, string)) {
            if (role == Role::Root && spec.attribute == dw::at::name) name = string;
            put('s');
            text.append(string);
            put('\0');
            return true;
        }
        if (Dwarf2_ReadBlock(s_, spec.form, block)) {
            put('b');
            word(static_cast<std::uint32_t>(block.size()));
            text.append(reinterpret_cast<const char*>(block.data()), block.size());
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
    const std::unordered_map<std::uint32_t, std::uint32_t>& settled_;
    std::unordered_map<std::uint32_t, std::uint32_t> visited_;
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
    settled_.clear();
    active_ = false;
}

void Dwarf2TypeSharing::beginUnit() { settled_.clear(); }

bool Dwarf2TypeSharing::candidate(const Dwarf2AbbrevEntry& entry) {
    return entry.hasChildren && (entry.tag == dw::tag::structure_type || entry.tag == dw::tag::union_type ||
                                 entry.tag == dw::tag::enumeration_type || entry.tag == dw::tag::class_type);
}

std::optional<std::uint32_t> Dwarf2TypeSharing::offer(Dwarf2State& s, const Dwarf2AbbrevTable& table,
                                                      const Dwarf2AbbrevEntry& entry, std::uint32_t entryOffset) {
    if (!active_ || !candidate(entry)) return std::nullopt;
    const std::size_t resume = s.info.offset();
    CanonicalText canonical(s, table, settled_);
    const auto end = canonical.root(entryOffset);
    s.info.seek(resume);
    if (!end) return std::nullopt;

    const auto [it, fresh] = definitions_.try_emplace(std::move(canonical.text));
    Definition& definition = it->second;
    if (fresh) {
        definition.number = static_cast<std::uint32_t>(definitions_.size());
        definition.ids = std::move(canonical.subtree);
        settled_[entryOffset] = definition.number;
        return std::nullopt;
    }
    // Equal texts have equal subtrees: settled either way.
    settled_[entryOffset] = definition.number;
    if (definition.ids.size() != canonical.subtree.size()) return std::nullopt;
    cppdb::TypeAliasSink* sink = cppdb::typeAliasSink(GetCppDB());
    const auto ranges = aliasRanges(canonical.subtree, definition.ids);
    if (!sink || !sink->AliasType(cName(canonical.name), entryOffset, ranges)) return std::nullopt;
    Dwarf2_Trace("\talias type: ");
    return *end;
}

}  // namespace qel::core::loaders
