// Compilation units, lexical blocks, labels, and the entries that are read
// and register nothing.
#include <string>

#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/symbols/dos_path.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders {


// Answering false for each code makes the reader step over the values by their form while
// `sibling` is still handed to it. Type attributes are stepped over too, so no modifier records
// arise from a skipped entry.
bool Dwarf1_SkipEntry(Dwarf1State& s, std::uint32_t, std::uint32_t, std::uint32_t& sibling) {
    Dwarf1_ReadAttributes(s, sibling, [](std::uint32_t) { return false; });
    return true;
}

// Nothing is appended to the enclosing function, so its parameter list does not show that further
// arguments may follow.
bool Dwarf1_UnspecifiedParameters(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd,
                                  std::uint32_t& sibling) {
    return Dwarf1_SkipEntry(s, entryOffset, entryEnd, sibling);
}

// The label's name and address are not kept.
bool Dwarf1_Label(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd, std::uint32_t& sibling) {
    return Dwarf1_SkipEntry(s, entryOffset, entryEnd, sibling);
}

bool Dwarf1_CompileUnit(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    // Units follow one another: one inside another would start a new file
    // scope while the outer unit's records are still pending.
    if (!s.stack.empty()) throwDwarf1TagError(entryOffset);
    Dwarf1CompUnitInfo unit;
    std::uint32_t low = 1, high = 1;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        switch (code) {
        case dw1::at::name | dw1::form::string: unit.name = Dwarf1_ReadString(c); return true;
        case dw1::at::comp_dir | dw1::form::string: unit.compDir = Dwarf1_ReadString(c); return true;
        case dw1::at::stmt_list | dw1::form::data4:
            unit.stmtList = c.u32();
            // Offset 0 is a possible place for a line table, so a separate flag tells it from a
            // unit that has none.
            unit.hasStmtList = true;
            return true;
        case dw1::at::low_pc | dw1::form::addr: low = c.u32(); return true;
        case dw1::at::high_pc | dw1::form::addr: high = c.u32(); return true;
        // Both attributes fill the same field; if an entry carries both, the later one stands.
        case dw1::at::src_info | dw1::form::data4:
        case dw1::at::src_info_vendor | dw1::form::data4: unit.srcInfo = c.u32(); return true;
        default: return false;
        }
    });
    const Dwarf1Range range = dwarf1Range(low, high);
    // Keeps the id from being 0: a unit at offset 0 gets id 1, while one at 0x120 keeps 0x120.
    unit.id = entryOffset == 0 ? 1 : entryOffset;
    const std::uint32_t id = unit.id;
    const std::string name = convertPathToDos(unit.name);
    // The id, the converted name and this text are all taken before the unit is moved into the
    // list, because its strings can no longer be relied on afterwards. The trace shows the path as
    // read, while the symbol table and the file scope get the converted one.
    const std::string traced = "\tadd file scope: " + unit.name;
    s.units.push_back(std::move(unit));
    SYMTAB_AddObject(name.c_str(), range.low, range.last);
    if (!LoadDebugInfo::AddFileScope(name.c_str(), range.low, range.last, id))
        dwarf1Refused(loadText("File scope '%s' in the offset[0x%x].", name.c_str(), id));
    Dwarf1_Trace(traced.c_str());
    return true;
}

// Opens a scope from the range alone. The block has no name and no id of its own; its offset
// serves only the refusal text. Without address attributes both ends go into dwarf1Range as 1.
bool Dwarf1_LexicalBlock(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    std::uint32_t low = 1, high = 1;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        switch (code) {
        case dw1::at::low_pc | dw1::form::addr: low = c.u32(); return true;
        case dw1::at::high_pc | dw1::form::addr: high = c.u32(); return true;
        default: return false;
        }
    });
    const Dwarf1Range range = dwarf1Range(low, high);
    if (!LoadDebugInfo::AddSubScope(range.low, range.last))
        dwarf1Refused(loadText("Sub scope in the offset[0x%x].", entryOffset));
    return true;
}

}  // namespace qel::core::loaders
