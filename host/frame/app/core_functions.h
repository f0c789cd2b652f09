// The core library's entry points that the host calls: one function-pointer
// variable per entry point of core_entry_point_list.h, null until bound.
#pragma once

#include "core/api/asm.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/api/qdb.h"
#include "core/api/srcinfo.h"
#include "host/frame/app/core_entry_point_list.h"
#include "host/frame/app/core_entry_types.h"
#include "platform/portable_types.h"

#include "platform/module/cpp_entry_point.h"

#include <array>
#include <string_view>
#include <vector>

namespace qel::host {

struct CoreFunctions {
#define QEL_CORE_SLOT_C(name) decltype(&::name) name = nullptr;
#define QEL_CORE_SLOT_T(name) core_entry::name##_t name = nullptr;
#define QEL_CORE_SLOT_P(name, symbol, declaration) core_entry::name##_t name = nullptr;
    QEL_CORE_ENTRY_POINTS(QEL_CORE_SLOT_C, QEL_CORE_SLOT_T, QEL_CORE_SLOT_P)
#undef QEL_CORE_SLOT_C
#undef QEL_CORE_SLOT_T
#undef QEL_CORE_SLOT_P
};

// The names looked up, in binding order (a C++ entry point by its mangled
// symbol).
#define QEL_CORE_COUNT(...) +1
inline constexpr std::size_t kCoreEntryPointCount =
    0 QEL_CORE_ENTRY_POINTS(QEL_CORE_COUNT, QEL_CORE_COUNT, QEL_CORE_COUNT);
#undef QEL_CORE_COUNT
QEL_EXPORT const std::array<std::string_view, kCoreEntryPointCount>& coreEntryPointNames();
// The entry points exported under C++ names, symbol and declaration.
QEL_EXPORT std::vector<module::CppEntryPoint> coreCppEntryPoints();

// Binds every entry point from the module in list order. The first missing
// one is reported by the binder, which throws MissingEntryPoint; the names
// after it stay null.
QEL_EXPORT void bindCoreEntryPoints(CoreFunctions& functions, ModuleHandle core);

// The program's table. Start-up binds it completely (CVqbCoreApp::
// BindCoreEntryPoints); when the application's core module changes without
// that, it is bound on first use with what the module has, silently, so that
// a headless user of the frame's functions needs no start-up.
QEL_EXPORT const CoreFunctions& coreFunctions();
// Forgets the table: the core module it was bound from is going away.
QEL_EXPORT void forgetCoreFunctions();
// Start-up's complete binding of the table on the application's core module.
QEL_EXPORT void bindProgramCoreFunctions();

// Looks one entry point up in the application's core module without the
// binder's message: null when there is no core module or no such name. For
// the entry points the host may run without.
void* findCoreEntryPoint(const char* name);

}  // namespace qel::host
