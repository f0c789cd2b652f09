/*
 * Hands finished records to the debug database and turns every refusal into a load error. Each
 * function passes a raw pointer while its unique_ptr still owns the record, then lets the shared
 * helper either give up that ownership or throw. Callers therefore never free a record, and after
 * the call they can reach it only through its id.
 */
#include "core/loaders/ieee695/ieee695_registration.h"

#include <cstdio>

#include "core/loaders/load_error.h"

namespace qel::core::loaders::ieee695 {
namespace {

// The buffer holds only the fixed text and up to eight hex digits, 55 characters at most. The name
// is joined outside it, so its length does not matter.
[[noreturn]] void refused(const char* what, const std::string& name, std::uint32_t position) {
    char where[64];
    std::snprintf(where, sizeof where, "' at position 0x%X of the debug information part.", position);
    throw CLoadError(load_errors::kDatabaseRegistration, std::string(what) + " '" + name + where);
}

// The database owns a record from the moment it accepts it.
template <class Record>
void accepted(bool ok, std::unique_ptr<Record>& record, const char* what, const std::string& name,
              std::uint32_t id) {
    // On a refusal the unique_ptr still owns the record, which is freed as the exception unwinds.
    // Releasing it before this test would leak it.
    if (!ok) refused(what, name, id);
    record.release();
}

}  // namespace

void registerType(const std::string& name, std::unique_ptr<CVType> record, std::uint32_t id) {
    accepted(LoadDebugInfo::AddType(name.c_str(), record.get(), id), record, "Type", name, id);
}

void registerBasicType(const char* name, std::unique_ptr<CVType> record, std::uint32_t id) {
    accepted(LoadDebugInfo::AddType(name, record.get(), id, kScopeNone), record, "Type", name, id);
}

void registerMember(const std::string& name, std::unique_ptr<CVVariable> record, std::uint32_t id,
                    std::uint32_t classId) {
    accepted(LoadDebugInfo::AddMemberVariable(name.c_str(), record.get(), id, classId), record, "Member",
             name, id);
}

void registerVariable(const std::string& name, std::unique_ptr<CVVariable> record, std::uint32_t id,
                      eScope scope) {
    accepted(LoadDebugInfo::AddVariable(name.c_str(), record.get(), id, scope), record, "Variable", name,
             id);
}

void registerFunction(const std::string& name, std::unique_ptr<CVFunction> record, std::uint32_t id) {
    accepted(LoadDebugInfo::AddFunction(name.c_str(), record.get(), id, kScopeGlobal), record, "Function",
             name, id);
}

void registerFileScope(const std::string& name, std::uint32_t id) {
    // A scope has no record to hand over, so only the returned pointer is tested.
    if (LoadDebugInfo::AddFileScope(name.c_str(), 1, 0, id) == nullptr) refused("File scope", name, id);
}

void registerSourceName(const std::string& name, std::uint32_t position) {
    if (!LoadDebugInfo::AddSrcName(name.c_str())) refused("Source file", name, position);
}

}  // namespace qel::core::loaders::ieee695
