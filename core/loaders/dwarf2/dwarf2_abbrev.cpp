/*
 * Turns the abbreviation declarations of one unit into a vector whose index is the abbreviation
 * code. Dwarf2_ParseAbbrev reads code, tag and children byte, then readAttrSpecs gathers attribute
 * and form pairs up to the closing pair of zeros. Both advance the shared cursor s.abbrev, so its
 * position carries over from one call to the next.
 */
#include "core/loaders/dwarf2/dwarf2_abbrev.h"

#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

[[noreturn]] void abbrevEnded() {
    throw CLoadError(load_errors::kReadFailed, "unexpected end of the abbrev information.");
}

void readAttrSpecs(SectionCursor& c, Dwarf2AbbrevEntry& entry) {
    for (;;) {
        Dwarf2AttrSpec spec;
        spec.attribute = c.uleb128();
        spec.form = c.uleb128();
        if (spec.attribute == 0) {
            if (spec.form != 0) abbrevEnded();
            return;
        }
        entry.specs.push_back(spec);
    }
}

}  // namespace

void Dwarf2_ParseAbbrev(Dwarf2State& s, Dwarf2AbbrevTable& table, std::uint32_t offset) {
    table.clear();
    // With index 0 taken, table.size() is also the next code to expect, beginning at 1.
    table.emplace_back();
    SectionCursor& c = s.abbrev;
    if (offset <= c.size()) c.seek(offset);
    try {
        while (!c.atEnd()) {
            const std::size_t noted = c.offset();
            const std::uint32_t code = c.uleb128();
            if (code == 0) return;
            // Codes must run 1, 2, 3, ...: the table ends at the first gap.
            if (code != table.size()) {
                // The code is put back: after entries 1 and 2 the size is 3, so a code 5 stays
                // unread under the cursor.
                c.seek(noted);
                return;
            }
            Dwarf2AbbrevEntry entry;
            entry.tag = c.uleb128();
            entry.hasChildren = c.u8() != 0;
            readAttrSpecs(c, entry);
            table.push_back(std::move(entry));
        }
    } catch (const SectionOverrun&) {
        abbrevEnded();
    }
}

}  // namespace qel::core::loaders
