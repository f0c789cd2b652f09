// The LOAD_ exports of objects, compilation units, functions and sections.
#include "core/api/load.h"

#include "core/loaders/export_guard.h"
#include "core/loaders/program_queries.h"
#include "core/out_parameter.h"

using qel::core::putOut;

using namespace qel::core::loaders;

extern "C" {

// A null name is refused like an unknown one: the result is 0 and the current error is 1560.
std::int32_t LOAD_SetObjScope(const char* name) {
    return guardedExport(0, [&] { return program_queries::setObjectScope(name) ? 1 : 0; });
}

std::int32_t LOAD_SetAddrScope(std::uint32_t address) {
    return guardedExport(0, [&] { return program_queries::setAddressScope(address) ? 1 : 0; });
}

const char* LOAD_AddrToObj(std::uint32_t address) {
    return guardedExport<const char*>(nullptr, [&] { return program_queries::objectAt(address); });
}

const char* LOAD_GetNowObj() {
    return guardedExport<const char*>(nullptr, [] { return program_queries::currentObject(); });
}

const char* LOAD_GetOBJname(std::int32_t mode) {
    return guardedExport<const char*>(nullptr, [&] { return program_queries::unitName(mode); });
}

const char* LOAD_GetFUNCname(const char* unit, std::int32_t mode) {
    return guardedExport<const char*>(
        nullptr, [&] { return program_queries::unitFunctionName(unit, mode); });
}

// Lists the functions of all units in one sequence: mode 2 starts it and mode 3 goes on. The
// outputs are written only after a hit, so at the end of the list the caller's variables keep
// their values.
std::int32_t LOAD_GetFuncInfo(const char** name, std::uint32_t* start, std::uint32_t* end,
                              std::int32_t mode) {
    return guardedExport(0, [&] {
        const auto found = program_queries::anyFunction(mode);
        if (!found) return 0;
        putOut(name, found->name);
        putOut(start, found->low);
        putOut(end, found->high);
        return 1;
    });
}

// The file and line belong to the address asked about, not to the start of the function;
// LOAD_GetFUNCinfo gives the latter.
std::int32_t LOAD_AddrInFunc(std::uint32_t address, const char** function, const char** file,
                             std::uint16_t* line) {
    return guardedExport(0, [&] {
        const auto found = program_queries::functionAt(address);
        if (!found) return 0;
        putOut(function, found->function);
        putOut(file, found->line.file);
        // The exported type has 16 bits, so only the low 16 bits of the line number go out.
        putOut(line, static_cast<std::uint16_t>(found->line.line));
        return 1;
    });
}

std::int32_t LOAD_GetFUNCinfo(const char* unit, const char* function, const char** file,
                              std::uint16_t* line) {
    return guardedExport(0, [&] {
        const auto found = program_queries::functionLine(unit, function);
        if (!found) return 0;
        putOut(file, found->file);
        putOut(line, static_cast<std::uint16_t>(found->line));
        return 1;
    });
}

// Needs no line information, so it can find a function for which LOAD_GetFUNCinfo returns 0.
// Without a unit the two also search differently: this one makes a single lookup by name, the
// other tries the scope kinds one by one.
std::int32_t LOAD_FuncIn2(const char* unit, const char* function, std::uint32_t* address) {
    return guardedExport(0, [&] {
        const auto found = program_queries::functionStart(unit, function);
        if (!found) return 0;
        putOut(address, *found);
        return 1;
    });
}

// Each call gives one section, in order of start address. The position is shared by all callers,
// so two listings that run at the same time would skip each other's entries.
std::int32_t LOAD_GetSecInfo(const char** name, const char** objectName, const char** attributes,
                             std::uint32_t* start, std::uint32_t* size, const char** spare1,
                             const char** spare2, std::int32_t mode) {
    return guardedExport(0, [&] {
        const auto found = program_queries::section(mode);
        if (!found) return 0;
        putOut(name, found->name);
        putOut(objectName, found->objectName);
        putOut(attributes, found->attributes);
        putOut(start, found->start);
        putOut(size, found->size);
        // The two spare outputs have no data behind them; they get empty texts so that a caller
        // can read them as strings after a 1.
        putOut(spare1, "");
        putOut(spare2, "");
        return 1;
    });
}

}
