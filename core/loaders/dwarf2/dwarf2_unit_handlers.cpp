// Compilation units and the unnamed block scopes inside them.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf2/dwarf2_attr_class.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_ranges.h"
#include "core/loaders/dwarf2/dwarf2_values.h"
#include "core/loaders/load_error.h"
#include "core/symbols/dos_path.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders {

namespace {

using C = Dwarf2AttrClass;

[[noreturn]] void subScopeRefused(std::uint32_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "Sub scope in the offset[0x%x].", offset);
    throw CLoadError(load_errors::kDatabaseRegistration, text);
}

// A range of the low and high words as the database keeps it: inclusive.
std::uint32_t lastOf(std::uint32_t high) { return high - 1; }

struct BlockRange {
    std::uint32_t low = 1;
    std::uint32_t high = 1;
};

// A block given by its pieces (DW_AT_ranges) instead of its low and high
// addresses spans them all: its variables are found wherever its code is,
// within its function's scope. A list that cannot be read leaves the range
// as it was.
void spanPieces(const Dwarf2State& s, std::optional<std::uint32_t> rangesOffset, BlockRange& range) {
    if (!rangesOffset) return;
    const std::vector<Dwarf2Range> pieces = Dwarf2_UnitRanges(s, *rangesOffset);
    if (pieces.empty()) return;
    const Dwarf2Range hull = Dwarf2_Hull(pieces);
    range.low = hull.low;
    range.high = hull.end;
}

// A unit given by its pieces holds the first, where gcc puts the unit's own
// section (.text; main's .text.startup and the cold parts' .text.unlikely
// follow): a span of them all would reach over the units between, which an
// address would then be taken to be in. Its functions' scopes find the
// rest.
void firstPiece(const Dwarf2State& s, std::optional<std::uint32_t> rangesOffset, BlockRange& range) {
    if (!rangesOffset) return;
    const std::vector<Dwarf2Range> pieces = Dwarf2_UnitRanges(s, *rangesOffset);
    if (pieces.empty()) return;
    range.low = pieces.front().low;
    range.high = pieces.front().end;
}

BlockRange readBlockAttributes(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, bool nameKnown) {
    BlockRange range;
    std::optional<std::uint32_t> rangesOffset;
    for (const Dwarf2AttrSpec& spec : specs) {
        bool ok = true;
        switch (spec.attribute) {
        case dw::at::low_pc: ok = Dwarf2_ReadAddress(s, spec.form, range.low); break;
        case dw::at::high_pc: ok = Dwarf2_ReadAddress(s, spec.form, range.high); break;
        case dw::at::ranges: ok = Dwarf2_ReadUnsigned(s, spec.form, rangesOffset.emplace()); break;
        case dw::at::sibling:
        case dw::at::abstract_origin: ok = Dwarf2_ReadByClass(s, C::Reference, spec.form); break;
        case dw::at::segment: ok = Dwarf2_ReadByClass(s, C::ConstantOrBlock, spec.form); break;
        case dw::at::name:
            if (nameKnown) {
                ok = Dwarf2_ReadByClass(s, C::String, spec.form);
                break;
            }
            [[fallthrough]];
        default: Dwarf2_SkipValue(s, spec.form); break;
        }
        if (!ok) throwAttributeError(s.info.offset());
    }
    spanPieces(s, rangesOffset, range);
    return range;
}

bool openSubScope(const BlockRange& range) {
    if (!LoadDebugInfo::AddSubScope(range.low, lastOf(range.high))) return false;
    Dwarf2_Trace("[sub scope start]");
    return true;
}

}  // namespace

bool Dwarf2_CompileUnit(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t unitId) {
    // A unit inside another entry would open a second file scope over the
    // first, and the walker would close scopes that are not open.
    if (!s.scopes.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "Compile unit inside another entry in the offset [0x%x].", unitId);
        throw CLoadError(load_errors::kReadFailed, text);
    }
    std::string_view name;
    std::string_view compDir;
    std::uint32_t stmtList = 0;
    BlockRange range;
    std::optional<std::uint32_t> rangesOffset;
    for (const Dwarf2AttrSpec& spec : specs) {
        bool ok = true;
        switch (spec.attribute) {
        case dw::at::name: ok = Dwarf2_ReadString(s, spec.form, name); break;
        case dw::at::comp_dir: ok = Dwarf2_ReadString(s, spec.form, compDir); break;
        case dw::at::stmt_list: ok = Dwarf2_ReadUnsigned(s, spec.form, stmtList); break;
        case dw::at::low_pc: ok = Dwarf2_ReadAddress(s, spec.form, range.low); break;
        case dw::at::high_pc: ok = Dwarf2_ReadAddress(s, spec.form, range.high); break;
        case dw::at::ranges: ok = Dwarf2_ReadUnsigned(s, spec.form, rangesOffset.emplace()); break;
        case dw::at::sibling:
        case dw::at::base_types: ok = Dwarf2_ReadByClass(s, C::Reference, spec.form); break;
        case dw::at::language:
        case dw::at::identifier_case: ok = Dwarf2_ReadByClass(s, C::SignedConstant, spec.form); break;
        case dw::at::macro_info: ok = Dwarf2_ReadByClass(s, C::UnsignedConstant, spec.form); break;
        default: Dwarf2_SkipValue(s, spec.form); break;
        }
        if (!ok) throwAttributeError(s.info.offset());
    }

    // The unit's pieces are relative to its low address (gcc gives 0 beside
    // the list).
    s.unitBase = range.low == 1 && range.high == 1 ? 0 : range.low;
    firstPiece(s, rangesOffset, range);
    const std::uint32_t low = range.low;
    const std::uint32_t high = range.high;
    s.lineUnits.push_back({unitId, stmtList});
    s.compDirs[stmtList] = convertPathToDos(compDir);
    const std::string unitName = convertPathToDos(name);
    s.unitNames[unitId] = unitName;
    SYMTAB_AddObject(unitName.c_str(), low, lastOf(high));
    if (!LoadDebugInfo::AddFileScope(unitName.c_str(), low, lastOf(high), unitId)) {
        char text[64];
        std::snprintf(text, sizeof text, "' in the offset[0x%x].", unitId);
        throw CLoadError(load_errors::kDatabaseRegistration, "File scope '" + unitName + text);
    }
    Dwarf2_Trace("[file scope start]");
    return true;
}

bool Dwarf2_LexicalBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset) {
    if (!openSubScope(readBlockAttributes(s, specs, true))) subScopeRefused(entryOffset);
    return true;
}

bool Dwarf2_CatchBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset) {
    if (!openSubScope(readBlockAttributes(s, specs, false))) subScopeRefused(entryOffset);
    return true;
}

bool Dwarf2_TryBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    return openSubScope(readBlockAttributes(s, specs, false));
}

}  // namespace qel::core::loaders
