#include "core/loaders/dwarf1/dwarf1_reader.h"

#include <memory>

#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf1/dwarf1_fundamental_types.h"
#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/loaders/dwarf1/dwarf1_pending.h"
#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/load_error.h"
#include "core/loaders/type_chains.h"

namespace qel::core::loaders {

namespace {

constexpr std::uint32_t kEntryHeaderSize = 6;  // length word and tag

[[noreturn]] void throwUnresolvedMembers(Dwarf1State& s) {
    Dwarf1_ClearTempTables(s);
    throw CLoadError(load_errors::kReadFailed,
                     "The backward referenced members information\nhas not been registered to the data base.");
}

void registerFundamentalTypes() {
    for (const Dwarf1FundamentalType& row : kDwarf1FundamentalTypes) {
        auto record = std::make_unique<CVBaseType>(row.kind, row.size, row.isSigned);
        if (LoadDebugInfo::AddType(row.name, record.get(), row.id, kScopeGlobal)) record.release();
    }
}

// A unit's pending members are resolved and its type chains checked while
// its records are at hand: a database that keeps one unit at a time saves
// and drops it at its EndScope.
void endUnit(Dwarf1State& s) {
    if (!Dwarf1_AddTempMembers(s)) throwUnresolvedMembers(s);
    checkTypeChains(s.chainedTypes, s.derivedClasses);
    s.chainedTypes.clear();
    s.derivedClasses.clear();
}

// Removes the top item; a unit resolves its pending members first, and the
// scope its handler opened ends with it.
void popItem(Dwarf1State& s) {
    const Dwarf1EntryItem item = s.stack.back();
    if (dwarf1TagSlot(item.tag).closesScope) {
        if (item.tag == dw1::tag::compile_unit) endUnit(s);
        LoadDebugInfo::EndScope();
        Dwarf1_Trace("[scope end]");
    }
    s.stack.pop_back();
    Dwarf1_Trace("poped");
}

// An entry's children end at its sibling, which lies at or after its own
// end, inside the section, and not beyond where its parent's children end.
void checkSibling(const Dwarf1State& s, std::uint32_t entryOffset, std::uint64_t entryEnd, std::uint32_t sibling) {
    const Dwarf1EntryItem* parent = dwarf1Parent(s);
    if (sibling < entryEnd || sibling > s.section.size() || (parent && sibling > parent->sibling))
        throwDwarf1TagError(entryOffset);
}

// Reads one entry at the walk's position.
bool walkEntry(Dwarf1State& s) {
    SectionCursor& w = s.walk;
    // Every item whose children end here is removed before the entry is
    // read, so the top item is the entry's parent.
    while (!s.stack.empty() && w.offset() == s.stack.back().sibling) popItem(s);
    const auto entryOffset = static_cast<std::uint32_t>(w.offset());
    if (!s.stack.empty() && entryOffset > s.stack.back().sibling) throwDwarf1TagError(entryOffset);

    if (w.left() < 4) throwDwarf1TagError(entryOffset);
    const std::uint32_t length = w.u32();
    if (length <= 4) return true;  // a null entry: only its length word
    if (length == 5) {
        if (w.atEnd()) throwDwarf1TagError(entryOffset);
        w.skip(1);
        return true;
    }
    const std::uint64_t entryEnd = std::uint64_t{entryOffset} + length;
    if (entryEnd > w.size()) throwDwarf1TagError(entryOffset);
    const std::uint32_t tag = dwarf1SlotTag(w.u16());

    s.entry = SectionCursor(s.section.first(static_cast<std::size_t>(entryEnd)), s.order);
    s.entry.seek(entryOffset + kEntryHeaderSize);
    auto sibling = static_cast<std::uint32_t>(entryEnd);
    bool accepted = false;
    try {
        accepted = dwarf1TagSlot(tag).handler(s, entryOffset, static_cast<std::uint32_t>(entryEnd), sibling);
    } catch (const SectionOverrun& overrun) {
        throwDwarf1AttributeError(overrun.offset);
    }
    w.seek(entryEnd);
    if (tag == dw1::tag::padding) return true;  // never pushed
    if (!accepted) {
        Dwarf1_ClearTempTables(s);
        return false;
    }
    checkSibling(s, entryOffset, entryEnd, sibling);
    s.stack.push_back({tag, entryOffset, sibling});
    Dwarf1_Trace("pushed");
    return true;
}

}  // namespace

bool Dwarf1_Padding(Dwarf1State&, std::uint32_t, std::uint32_t entryEnd, std::uint32_t& sibling) {
    sibling = entryEnd;
    return true;
}

bool Dwarf1_Load(std::span<const std::uint8_t> section, ByteOrder order, ElfLoadServices& services) {
    Dwarf1State& s = dwarf1State();
    s.section = section;
    s.order = order;
    s.walk = SectionCursor(section, order);
    registerFundamentalTypes();

    auto progress = services.openProgress(section.size(), "Loading C/C++ Information",
                                          "Loading the information for C/C++.");
    while (!s.walk.atEnd()) {
        if (!walkEntry(s)) return false;
        if (!progress->update(s.walk.offset())) {
            Dwarf1_ClearTempTables(s);
            throw CLoadError(load_errors::kCancelled);
        }
    }
    // The end of the section ends the last unit as well.
    endUnit(s);
    LoadDebugInfo::EndScope();
    if (!progress->update(section.size())) {
        Dwarf1_ClearTempTables(s);
        throw CLoadError(load_errors::kCancelled);
    }
    return true;
}

}  // namespace qel::core::loaders
