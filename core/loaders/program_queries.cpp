/*
 * Answers the LOAD_ queries on objects, units, functions and sections from two sources, the
 * SYMTAB_ tables and the debug information behind debugInfo(). Listings turn their mode into a
 * first or next step. Unit and function listings go on from a position kept behind debugInfo(),
 * while the section listing uses queryPositions(), so a next step depends on the calls made before
 * it. The helpers return empty results without an error where a caller still has another place to
 * look; the public queries raise the number.
 */
#include "core/loaders/program_queries.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/loaders/query_errors.h"
#include "core/loaders/query_modes.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"

namespace qel::core::loaders::program_queries {
namespace {

// Raises the error and gives the empty result in one return statement. T has to be named at the
// call, since the error number does not determine it.
template <class T>
std::optional<T> fail(std::uint32_t error) {
    errorState().raise(error);
    return std::nullopt;
}

const char* failText(std::uint32_t error) {
    errorState().raise(error);
    return nullptr;
}

bool named(const char* text) { return text && *text; }

// The object name of the section that holds the address, when it has one.
const char* sectionObjectAt(std::uint32_t address) {
    const char* objectName = nullptr;
    if (!SYMTAB_AddrToSection(address, nullptr, nullptr, nullptr, nullptr, &objectName))
        return nullptr;
    // A section with a null or empty object name counts as no hit, which lets the callers go on to
    // the compilation units.
    return named(objectName) ? objectName : nullptr;
}

std::optional<FunctionSpan> functionOfUnit(std::optional<std::uint32_t> id) {
    return id ? debugInfo().function(*id) : std::nullopt;
}

// With a unit, only that unit is searched and byScopeKind has no effect. No error is raised here,
// because each caller reports the miss itself.
std::optional<FunctionSpan> findFunction(const char* unit, const char* function, bool byScopeKind) {
    if (!function) return std::nullopt;
    DebugInfoAccess& db = debugInfo();
    if (unit) {
        const auto id = db.compUnitId(unit);
        return id ? db.funcInUnit(function, *id) : std::nullopt;
    }
    db.selectCurrentScope();
    if (!byScopeKind) return db.funcByName(function);
    // The order decides between equal names: a Local match wins over a File one, and that over a
    // Global one.
    for (FunctionScope scope : {FunctionScope::Local, FunctionScope::File, FunctionScope::Global})
        if (auto found = db.funcByName(function, scope)) return found;
    return std::nullopt;
}

}  // namespace

bool setObjectScope(const char* name) {
    if (name && SYMTAB_SetObjScope(name)) return true;
    errorState().raise(query_errors::kNoScope);
    return false;
}

// Tries the address itself, then the object name of its section, then the name of its compilation
// unit. The last try goes through setObjectScope, which raises the error on its own.
bool setAddressScope(std::uint32_t address) {
    if (SYMTAB_SetAddrScope(address)) return true;
    if (const char* object = sectionObjectAt(address); object && SYMTAB_SetObjScope(object))
        return true;
    if (const auto unit = debugInfo().addrToCompUnit(address); unit && named(unit->name))
        return setObjectScope(unit->name);
    errorState().raise(query_errors::kNoScope);
    return false;
}

const char* objectAt(std::uint32_t address) {
    if (const char* object = sectionObjectAt(address)) return object;
    if (const auto unit = debugInfo().addrToCompUnit(address); unit && unit->name)
        return unit->name;
    return failText(query_errors::kNoScope);
}

const char* currentObject() {
    const char* name = nullptr;
    return SYMTAB_GetNowObj(&name, nullptr, nullptr) ? name : failText(query_errors::kNoScope);
}

// A bad mode returns null at once, since stepOf has already raised 1581 and a second raise would
// report 1560 instead.
const char* unitName(std::int32_t mode) {
    const auto step = stepOf(mode);
    if (!step) return nullptr;
    const auto unit =
        *step == Step::First ? debugInfo().firstCompUnit() : debugInfo().nextCompUnit();
    return unit && unit->name ? unit->name : failText(query_errors::kNoScope);
}

// The unit matters only on the first step. A next step ignores it and goes on from the function
// position that anyFunction also moves, so the two listings must not be mixed.
const char* unitFunctionName(const char* unit, std::int32_t mode) {
    const auto step = stepOf(mode);
    if (!step) return nullptr;
    DebugInfoAccess& db = debugInfo();
    std::optional<std::uint32_t> id;
    if (*step == Step::First) {
        const auto unitId = unit ? db.compUnitId(unit) : std::nullopt;
        if (!unitId) return failText(query_errors::kNoFunction);
        id = db.firstFunc(*unitId);
    } else {
        id = db.nextFunc();
    }
    const auto function = functionOfUnit(id);
    return function && function->name ? function->name : failText(query_errors::kNoFunction);
}

// Joins the function lists of all units. If unit A has two functions, B none and C one, a first
// step and three next steps give A's first, A's second, C's only one, and then error 1568.
std::optional<FunctionSpan> anyFunction(std::int32_t mode) {
    const auto step = stepOf(mode);
    if (!step) return std::nullopt;
    DebugInfoAccess& db = debugInfo();
    std::optional<std::uint32_t> id;
    std::optional<CompUnit> unit;
    if (*step == Step::First) {
        unit = db.firstCompUnit();
    } else {
        id = db.nextFunc();
        if (!id) unit = db.nextCompUnit();
    }
    // Units without functions are passed over.
    while (!id && unit) {
        id = db.firstFunc(unit->id);
        if (!id) unit = db.nextCompUnit();
    }
    if (auto function = functionOfUnit(id)) return function;
    return fail<FunctionSpan>(query_errors::kNoMoreFunctions);
}

std::optional<FunctionAtAddress> functionAt(std::uint32_t address) {
    FunctionAtAddress found;
    const auto line = line_queries::nearAddrToLine(address);
    // Without a line near the address the function is not even looked up, so both must exist for a
    // hit.
    const auto function = line ? debugInfo().addrToFunc(address) : std::nullopt;
    if (!function) return fail<FunctionAtAddress>(query_errors::kNoFunction);
    found.line = *line;
    found.function = function->name;
    return found;
}

std::optional<SourceLine> functionLine(const char* unit, const char* function) {
    const auto found = findFunction(unit, function, true);
    // This lookup is for the exact start address, where functionAt accepts a near line.
    const auto line = found ? line_queries::addrToLine(found->low) : std::nullopt;
    if (!line) return fail<SourceLine>(query_errors::kNoFunction);
    return line;
}

std::optional<std::uint32_t> functionStart(const char* unit, const char* function) {
    if (const auto found = findFunction(unit, function, false)) return found->low;
    return fail<std::uint32_t>(query_errors::kNoFunction);
}

std::optional<SectionInfo> section(std::int32_t mode) {
    const auto step = stepOf(mode);
    if (!step) return std::nullopt;
    // The tables keep sections in the order they were added; the listing
    // goes by start address (stable, so equal starts keep that order).
    std::vector<SectionInfo> sections;
    // Asks for entries 0, 1, 2 and so on until the table has no more. The list is rebuilt on every
    // call, so a section added between two steps can shift the entries still to come.
    for (std::int32_t n = 0;; ++n) {
        SectionInfo s;
        if (!SYMTAB_GetSection(n, &s.name, &s.start, &s.size, &s.attributes, &s.objectName))
            break;
        sections.push_back(s);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const SectionInfo& a, const SectionInfo& b) { return a.start < b.start; });
    // The position indexes the sorted list: with starts 0x8000 and 0x100 added in that order, a
    // first step gives 0x100. It also moves past the end, so further next steps keep asking beyond
    // the list until a first step resets it to 0.
    const std::int32_t n = queryPositions().sections.advance(*step);
    if (n < 0 || static_cast<std::size_t>(n) >= sections.size())
        return fail<SectionInfo>(query_errors::kNoMoreSections);
    return sections[static_cast<std::size_t>(n)];
}

}  // namespace qel::core::loaders::program_queries
