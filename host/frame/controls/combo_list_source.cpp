/*
 * Gathers names from the core's loader and C++ database for the address combo boxes. Entry points
 * are looked up by name at each call, and a missing one yields no names instead of an error. The
 * loader walks start with kFirst and go on with kNext until the core reports no further name.
 * Names are copied into strings as they arrive, so the lists do not depend on the core's buffers.
 */
#include "host/frame/controls/combo_list_source.h"

#include "core/symbols/native_path.h"
#include "core/api/cppdb.h"
#include "core/api/load.h"
#include "host/frame/app/core_functions.h"

#include <QString>

#include <cstring>

namespace qel::host {

namespace {

constexpr std::int32_t kFirst = 2;
constexpr std::int32_t kNext = 3;

template <class F>
F bind(const char* name) {
    // The cast is unchecked, so F must be the entry point's real signature; the callers take it
    // from the declaration where they can. They test the result for null before calling it.
    return reinterpret_cast<F>(findCoreEntryPoint(name));
}

bool containsIgnoringCase(const std::vector<std::string>& names, const char* name) {
    // Both names are decoded from the local 8-bit encoding first, so that case is also ignored for
    // letters outside ASCII.
    const QString wanted = QString::fromLocal8Bit(name);
    for (const std::string& n : names) {
        if (QString::fromLocal8Bit(n.c_str()).compare(wanted, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

CCppDB* database() {
    const auto get = bind<decltype(&GetCppDB)>("GetCppDB");
    return get ? get() : nullptr;
}

const char* demangleSymbol() {
    for (const qel::module::CppEntryPoint& entry : kCppDbEntryPoints) {
        // The declaration text must match the table's entry character for character; otherwise
        // there is no symbol and listFunctions returns an empty list.
        if (std::strcmp(entry.declaration, "Mangle::demangle(CVFunction const*)") == 0)
            return entry.symbol;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> listSymbols(std::int32_t kind, std::size_t limit) {
    std::vector<std::string> names;
    using Enumerate = decltype(&LOAD_GlobalSymToVal);
    for (const char* entry : {"LOAD_GlobalSymToVal", "LOAD_LocalSymToVal"}) {
        const auto enumerate = bind<Enumerate>(entry);
        if (!enumerate) continue;
        const char* name = nullptr;
        std::uint32_t value = 0;
        // The limit covers both passes together and is tested before the core is asked: with a
        // limit of 100 and 70 global names, at most 30 local ones follow. A name found in both
        // passes is listed twice.
        for (std::int32_t mode = kFirst; names.size() < limit && enumerate(kind, &name, &value, mode) == 1 && name;
             mode = kNext)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> listBitSymbols() {
    std::vector<std::string> names;
    using Enumerate = decltype(&LOAD_GlobalBitToVal);
    for (const char* entry : {"LOAD_GlobalBitToVal", "LOAD_LocalBitToVal"}) {
        const auto enumerate = bind<Enumerate>(entry);
        if (!enumerate) continue;
        const char* name = nullptr;
        std::uint32_t bit = 0, address = 0;
        for (std::int32_t mode = kFirst; enumerate(&name, &bit, &address, mode) == 1 && name; mode = kNext)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> listCSourceFiles() {
    std::vector<std::string> names;
    const auto units = bind<decltype(&LOAD_GetOBJname)>("LOAD_GetOBJname");
    const auto sources = bind<decltype(&LOAD_GetSRCname2)>("LOAD_GetSRCname2");
    if (!units || !sources) return names;
    std::vector<std::string> unitNames;
    // The walk over the units is finished, and their names copied, before the first walk over
    // sources starts, so the two never interleave.
    for (const char* unit = units(kFirst); unit; unit = units(kNext)) unitNames.emplace_back(unit);
    for (const std::string& unit : unitNames) {
        for (const char* name = sources(unit.c_str(), kFirst); name; name = sources(unit.c_str(), kNext)) {
            // Converted before the comparison, so spellings that give the same native path count
            // as one file.
            std::string shown = qel::core::toNativePath(name);
            if (!containsIgnoringCase(names, shown.c_str())) names.push_back(std::move(shown));
        }
    }
    return names;
}

std::vector<std::string> listAsmSourceFiles() {
    std::vector<std::string> names;
    const auto sources = bind<decltype(&LOAD_GetSRCname)>("LOAD_GetSRCname");
    if (!sources) return names;
    for (const char* name = sources(kFirst); name; name = sources(kNext)) {
        std::string shown = qel::core::toNativePath(name);
        if (!containsIgnoringCase(names, shown.c_str())) names.push_back(std::move(shown));
    }
    return names;
}

NamedList listFunctions(std::uint32_t unitId) {
    NamedList list;
    CCppDB* db = database();
    const char* symbol = demangleSymbol();
    using Demangle = const char* (*)(const CVFunction*);
    const auto demangle = symbol ? bind<Demangle>(symbol) : nullptr;
    if (!db || !demangle) return list;
    std::uint32_t id = 0;
    for (bool more = db->GetFirstFunc(unitId, &id); more; more = db->GetNextFunc(&id)) {
        const CVFunction* function = db->ID2Func(id);
        // Skipped before either vector grows, which keeps names and ids the same length and in
        // step.
        if (!function || function->IsArtificial()) continue;
        const char* name = demangle(function);
        // A function without a readable name still gets an empty entry, so that its id keeps its
        // place.
        list.names.emplace_back(name ? name : "");
        list.ids.push_back(id);
    }
    return list;
}

NamedList listSources() {
    NamedList list;
    CCppDB* db = database();
    if (!db) return list;
    std::uint32_t unit = 0;
    const char* unitName = nullptr;
    for (bool more = db->GetFirstCompUnit(&unit, &unitName); more;
         more = db->GetNextCompUnit(&unit, &unitName)) {
        const char* source = nullptr;
        for (bool file = db->GetFirstSrcName(unit, &source); file; file = db->GetNextSrcName(&source)) {
            list.names.push_back(qel::core::toNativePath(source ? source : ""));
            // The unit's id is repeated for each of its sources: unit 7 with two files adds 7
            // twice.
            list.ids.push_back(unit);
        }
    }
    return list;
}

const void* currentObject() {
    const auto now = bind<decltype(&LOAD_GetNowObj)>("LOAD_GetNowObj");
    return now ? now() : nullptr;
}

}  // namespace qel::host
