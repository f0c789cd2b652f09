/*
 * Forwards each registration to the global database functions and reduces their results to success
 * or failure. Names arrive as string views, which need not end in a zero, so each is copied into a
 * temporary string that lives until the call returns.
 */
#include "core/loaders/cppdb_dwarf2_database.h"

#include <memory>
#include <string>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_type_records.h"

namespace qel::core::loaders {

bool CppDbDwarf2Database::addBuiltinType(std::string_view name, std::uint32_t kind,
                                         std::uint32_t id) {
    // The database owns the record once it took it; a refused one is ours to free.
    auto record = std::make_unique<CVBaseType>(kind, 0, false);
    if (!LoadDebugInfo::AddType(std::string(name).c_str(), record.get(), id, kScopeNone))
        return false;
    // Giving up ownership only after success lets the early return above free a refused record.
    record.release();
    return true;
}

bool CppDbDwarf2Database::addFileScope(std::string_view name, std::uint32_t low,
                                       std::uint32_t last, std::uint32_t unitId) {
    // A null scope pointer means failure; the pointer itself is not kept, and endScope needs none.
    return LoadDebugInfo::AddFileScope(std::string(name).c_str(), low, last, unitId) != nullptr;
}

bool CppDbDwarf2Database::addSubScope(std::uint32_t low, std::uint32_t last) {
    return LoadDebugInfo::AddSubScope(low, last) != nullptr;
}

void CppDbDwarf2Database::endScope() { LoadDebugInfo::EndScope(); }

bool CppDbDwarf2Database::addSrcName(std::uint32_t unitId, std::string_view name) {
    return LoadDebugInfo::AddSrcName(unitId, std::string(name).c_str());
}

}  // namespace qel::core::loaders
