/*
 * Keeps the program's one table of core function pointers and fills it by expanding the entry
 * point list with a different macro for each job: names, declarations, strict binding, quiet
 * binding. Start-up binds strictly, so a missing name throws. Later readers go through
 * coreFunctions, which compares module handles and rebinds quietly when the application's core
 * module has changed.
 */
#include "host/frame/app/core_functions.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"

namespace qel::host {
namespace {

struct ProgramTable {
    CoreFunctions functions;
    ModuleHandle boundTo = nullptr;
};

ProgramTable& programTable() {
    static ProgramTable table;
    return table;
}

template <class T>
void bindQuietly(T& variable, ModuleHandle module, const char* name) {
    variable = reinterpret_cast<T>(module::findEntryPoint(module, name));
}

// A name the module lacks leaves its pointer null and the rest are still bound, so callers on this
// path must test a pointer before calling it.
void bindAvailable(CoreFunctions& functions, ModuleHandle core) {
#define QEL_CORE_QUIET_C(name) bindQuietly(functions.name, core, #name);
#define QEL_CORE_QUIET_P(name, symbol, declaration) bindQuietly(functions.name, core, symbol);
    QEL_CORE_ENTRY_POINTS(QEL_CORE_QUIET_C, QEL_CORE_QUIET_C, QEL_CORE_QUIET_P)
#undef QEL_CORE_QUIET_C
#undef QEL_CORE_QUIET_P
}

}  // namespace

const std::array<std::string_view, kCoreEntryPointCount>& coreEntryPointNames() {
#define QEL_CORE_NAME_C(name) std::string_view(#name),
#define QEL_CORE_NAME_P(name, symbol, declaration) std::string_view(symbol),
    static const std::array<std::string_view, kCoreEntryPointCount> names{
        QEL_CORE_ENTRY_POINTS(QEL_CORE_NAME_C, QEL_CORE_NAME_C, QEL_CORE_NAME_P)};
#undef QEL_CORE_NAME_C
#undef QEL_CORE_NAME_P
    return names;
}

std::vector<module::CppEntryPoint> coreCppEntryPoints() {
#define QEL_CORE_SKIP(name)
#define QEL_CORE_CPP(name, symbol, declaration) module::CppEntryPoint{declaration, symbol},
    // The skipping macro expands to nothing, so only entries with a mangled symbol leave an
    // initializer, each bringing its own comma.
    return {QEL_CORE_ENTRY_POINTS(QEL_CORE_SKIP, QEL_CORE_SKIP, QEL_CORE_CPP)};
#undef QEL_CORE_SKIP
#undef QEL_CORE_CPP
}

void bindCoreEntryPoints(CoreFunctions& functions, ModuleHandle core) {
    functions = {};
#define QEL_CORE_BIND_C(name) module::ProcBinder(functions.name, core, #name);
#define QEL_CORE_BIND_P(name, symbol, declaration) module::ProcBinder(functions.name, core, symbol);
    QEL_CORE_ENTRY_POINTS(QEL_CORE_BIND_C, QEL_CORE_BIND_C, QEL_CORE_BIND_P)
#undef QEL_CORE_BIND_C
#undef QEL_CORE_BIND_P
}

const CoreFunctions& coreFunctions() {
    ProgramTable& table = programTable();
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    // With no core module the table is emptied and stays so. After a strict binding that threw,
    // the handles already match, so the partial table is not filled up here.
    if (core != table.boundTo) {
        table.functions = {};
        if (core) bindAvailable(table.functions, core);
        table.boundTo = core;
    }
    return table.functions;
}

// Clearing boundTo matters as much as clearing the pointers: a module loaded later at the same
// address would compare equal and keep the stale ones.
void forgetCoreFunctions() { programTable() = {}; }

void bindProgramCoreFunctions() {
    ProgramTable& table = programTable();
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    // Marked as bound before binding: after a missing name the table keeps
    // what was bound before it, and the shut-down finds the rest null.
    table.boundTo = core;
    bindCoreEntryPoints(table.functions, core);
}

void* findCoreEntryPoint(const char* name) {
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    return core ? module::findEntryPoint(core, name) : nullptr;
}

}  // namespace qel::host
