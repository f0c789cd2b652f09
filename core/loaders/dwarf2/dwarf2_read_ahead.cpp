#include "core/loaders/dwarf2/dwarf2_read_ahead.h"

#include <algorithm>
#include <utility>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_reader.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

// The offsets of the unit entry's children, found by passing over the
// entries' values without reading them. A unit that cannot be passed over
// this way ends the list where it stops: the walk itself reports its fault.
void scanTops(Dwarf2State& s, Dwarf2ReadAhead& ahead) {
    ahead.scanned = true;
    const std::size_t resume = s.info.offset();
    try {
        s.info.seek(ahead.firstChild);
        std::uint32_t depth = 0;
        while (s.info.offset() < s.unitEnd) {
            const auto offset = static_cast<std::uint32_t>(s.info.offset());
            const std::uint32_t code = s.info.uleb128();
            if (code == 0) {
                if (depth == 0) break;
                --depth;
                continue;
            }
            if (code >= ahead.table->size()) break;
            const Dwarf2AbbrevEntry& entry = (*ahead.table)[code];
            if (depth == 0) ahead.tops.push_back(offset);
            for (const Dwarf2AttrSpec& spec : entry.specs) entry::skip(s, spec.form);
            if (entry.hasChildren) {
                if (++depth >= kDwarf2MaxDepth) break;
            }
        }
    } catch (const SectionOverrun&) {
    } catch (const CLoadError&) {
    }
    s.info.seek(resume);
}

// The handlers' passing state, which the entry that asked is in the middle
// of; the read-ahead leaves it as it found it.
struct WalkPlace {
    std::size_t offset;
    std::deque<Dwarf2ScopeItem> scopes;
    bool arrayDimension;
    std::uint32_t arrayId;
    CVType* arrayDimensionRecord;
    std::uint32_t arrayElementType;
    std::uint32_t enumerationId;
    bool enumerationSigned;

    explicit WalkPlace(Dwarf2State& s)
        : offset(s.info.offset()), scopes(std::move(s.scopes)), arrayDimension(s.arrayDimension),
          arrayId(s.arrayId), arrayDimensionRecord(s.arrayDimensionRecord), arrayElementType(s.arrayElementType),
          enumerationId(s.enumerationId), enumerationSigned(s.enumerationSigned) {}
    void restore(Dwarf2State& s) {
        s.info.seek(offset);
        s.scopes = std::move(scopes);
        s.arrayDimension = arrayDimension;
        s.arrayId = arrayId;
        s.arrayDimensionRecord = arrayDimensionRecord;
        s.arrayElementType = arrayElementType;
        s.enumerationId = enumerationId;
        s.enumerationSigned = enumerationSigned;
    }
};

bool readableTop(const Dwarf2AbbrevEntry& entry) {
    return entry.tag == dw::tag::subprogram || entry.tag == dw::tag::variable;
}

}  // namespace

void Dwarf2ReadAhead::beginUnit(const Dwarf2AbbrevTable* unitTable) {
    table = unitTable;
    firstChild = 0;
    scanned = false;
    tops.clear();
    read.clear();
    reading.clear();
}

Dwarf2ReadAhead& dwarf2ReadAhead() {
    static Dwarf2ReadAhead ahead;
    return ahead;
}

bool Dwarf2_ReadReferenced(Dwarf2State& s, std::uint32_t id, std::uint32_t from) {
    if (id < from) return true;
    Dwarf2ReadAhead& ahead = dwarf2ReadAhead();
    if (ahead.table == nullptr || ahead.firstChild == 0 || id < ahead.firstChild || id >= s.unitEnd) return false;
    if (!ahead.scanned) scanTops(s, ahead);
    const auto next = std::upper_bound(ahead.tops.begin(), ahead.tops.end(), id);
    if (next == ahead.tops.begin()) return false;
    const std::uint32_t top = *std::prev(next);
    if (ahead.read.count(top)) return true;
    // The entry that asked lies inside this top (a reference into its own
    // function), or the top is on its way already.
    if (top <= from || ahead.reading.count(top) || ahead.reading.size() >= kDwarf2MaxReadAheadNesting) return false;

    WalkPlace place(s);
    s.info.seek(top);
    const std::uint32_t code = s.info.uleb128();
    bool readIt = false;
    if (code != 0 && code < ahead.table->size() && readableTop((*ahead.table)[code])) {
        s.info.seek(top);
        s.scopes.push_back({dw::tag::compile_unit, s.unitOffset});
        ahead.reading.insert(top);
        struct Done {
            Dwarf2ReadAhead& ahead;
            std::uint32_t top;
            ~Done() { ahead.reading.erase(top); }
        } done{ahead, top};
        readIt = Dwarf2_WalkEntries(s, *ahead.table, 1);
        if (readIt) ahead.read.emplace(top, static_cast<std::uint32_t>(s.info.offset()));
    }
    place.restore(s);
    return readIt;
}

std::optional<std::uint32_t> Dwarf2_ReadAheadEnd(std::uint32_t topOffset) {
    const Dwarf2ReadAhead& ahead = dwarf2ReadAhead();
    if (const auto it = ahead.read.find(topOffset); it != ahead.read.end()) return it->second;
    return std::nullopt;
}

}  // namespace qel::core::loaders
