#include "core/loaders/dwarf2/dwarf2_reader.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/api/cppdb.h"
#include "core/cppdb/type_alias_sink.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf2/dwarf2_records.h"

#include "core/loaders/dwarf2/dwarf2_abbrev.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_read_ahead.h"
#include "core/loaders/dwarf2/dwarf2_state.h"
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"
#include "core/loaders/dwarf2/dwarf2_values.h"
#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

Dwarf2TypeSharing& typeSharing() {
    static Dwarf2TypeSharing sharing;
    return sharing;
}

// Id 0 is no type; id 1 is void, the type of every entry without one.
void registerBuiltinType(const char* name, std::uint32_t kind, std::uint32_t id) {
    auto record = std::make_unique<CVBaseType>(kind, 0, false);
    if (!LoadDebugInfo::AddType(name, record.get(), id, kScopeNone))
        throw CLoadError(load_errors::kDatabaseRegistration, "Base type in the offset[0x0].");
    record.release();
}

// Removes the top item; the scope its handler opened ends with it.
void popEntry(Dwarf2State& s) {
    const Dwarf2ScopeItem item = s.scopes.back();
    s.scopes.pop_back();
    if (dwarf2TagSlot(item.tag).closesScope) {
        // The unit's end saves it in a database that keeps one unit at a
        // time; its type chains are checked while its records are at hand.
        if (s.scopes.empty()) Dwarf2_CheckTypeChains(s);
        LoadDebugInfo::EndScope();
        Dwarf2_Trace("[scope end]");
    }
    Dwarf2_Trace("poped");
}

}  // namespace

// Walks the entries of one unit (floor 0), or of one entry at the top of the
// unit and its children (floor 1, the unit entry on the scope stack). The
// unit ends where the depth returns to 0 (or at the section's end), not where
// its length field says.
bool Dwarf2_WalkEntries(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t floor) {
    std::uint32_t depth = floor;
    bool previousHadChildren = true;
    while (!s.info.atEnd()) {
        const auto entryOffset = static_cast<std::uint32_t>(s.info.offset());
        const std::uint32_t code = s.info.uleb128();
        if (!previousHadChildren) {
            popEntry(s);
            if (--depth == floor) break;
        }
        // A null entry ends its parent's children; at the top of a unit there
        // is no parent, and the null entry is the unit's only entry.
        if (code == 0 && depth > floor) {
            popEntry(s);
            if (--depth == floor) break;
        }
        if (code >= table.size()) throwAttributeError(entryOffset);
        const Dwarf2AbbrevEntry& entry = table[code];
        // A definition at the top of the unit that repeats one read before
        // is entered as an alias, its children skipped: the walk goes on as
        // after an entry without children. So does an entry read ahead.
        std::optional<std::uint32_t> aliasEnd;
        if (depth == 1 && floor == 0) {
            aliasEnd = Dwarf2_ReadAheadEnd(entryOffset);
            if (!aliasEnd) aliasEnd = typeSharing().offer(s, table, entry, entryOffset);
        }
        if (aliasEnd) s.info.seek(*aliasEnd);
        else if (!dwarf2TagSlot(entry.tag).handler(s, entry.specs, entryOffset)) return false;

        if (depth >= kDwarf2MaxDepth) throwAttributeError(entryOffset);
        // An entry passed over opened no scope here (one read ahead had its
        // own closed already), so it stands here as one that closes none.
        s.scopes.push_back({aliasEnd ? 0u : entry.tag, entryOffset});
        Dwarf2_Trace("pushed");
        ++depth;
        if (depth == 1) dwarf2ReadAhead().firstChild = static_cast<std::uint32_t>(s.info.offset());
        previousHadChildren = entry.hasChildren && !aliasEnd;
        if (!previousHadChildren && depth == floor + 1) {
            popEntry(s);
            break;
        }
    }
    // What is left belongs to a unit cut off by the section's end; its scopes
    // are closed with all the others at the end of the load.
    s.scopes.clear();
    return true;
}

namespace {

bool readUnit(Dwarf2State& s) {
    s.unitOffset = static_cast<std::uint32_t>(s.info.offset());
    // The walk decides where the unit ends; the length only bounds what the
    // type sharing compares.
    const std::uint64_t length = s.info.u32();
    s.unitEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.info.offset() + length, s.info.size()));
    // The unit's bytes in one window rather than as its entries come to them.
    s.info.at(s.unitOffset, s.unitEnd - s.unitOffset);
    s.info.u16();  // version
    const std::uint32_t abbrevOffset = s.info.u32();
    s.info.u8();   // address_size
    Dwarf2AbbrevTable table;
    Dwarf2_ParseAbbrev(s, table, abbrevOffset);
    typeSharing().beginUnit(table);
    dwarf2ReadAhead().beginUnit(&table);
    const bool read = Dwarf2_WalkEntries(s, table, 0);
    dwarf2ReadAhead().beginUnit(nullptr);
    return read;
}

}  // namespace

bool Dwarf2_Load(const Dwarf2Sections& sections, ElfLoadServices& services) {
    if (!sections.hasInfo || !sections.hasAbbrev)
        throw CLoadError(load_errors::kNoDownloadInfo, "DWARF2.0 (.debug_info or .debug_abbrev) section");

    Dwarf2State& s = dwarf2State();
    s.reset();
    s.info = sections.fetchInfo ? SectionCursor(sections.info.size(), sections.order, sections.fetchInfo)
                                : SectionCursor(sections.info, sections.order);
    s.abbrev = SectionCursor(sections.abbrev, sections.order);
    s.str = sections.str;
    s.loc = sections.loc;
    s.ranges = sections.ranges;

    typeSharing().reset();
    dwarf2ReadAhead().beginUnit(nullptr);
    typeSharing().setSink(dwarf2TypeSharing() ? cppdb::typeAliasSink(GetCppDB()) : nullptr);

    registerBuiltinType("", TypeKind::kOther, 0);
    registerBuiltinType("void", TypeKind::kVoid, 1);

    auto progress = services.openProgress(s.info.size(), "Loading C/C++ Information",
                                          "Loading the information for C/C++.");
    while (!s.info.atEnd()) {
        // A unit's entries refer to no bytes of the units before it.
        s.info.keepFrom(s.info.offset());
        try {
            if (!readUnit(s)) return false;
        } catch (const SectionOverrun& overrun) {
            throwAttributeError(overrun.offset);
        }
        if (!progress->update(s.info.offset())) throw CLoadError(load_errors::kCancelled);
    }
    if (!progress->update(s.info.size())) throw CLoadError(load_errors::kCancelled);
    Dwarf2_CheckTypeChains(s);
    return true;
}

}  // namespace qel::core::loaders
