// The LoadDebugInfo:: writers and set-up: each forwards to the one database,
// or does nothing (answering false or null) when there is none.
#include "core/api/cppdb.h"
#include "core/cppdb/debug_info_module.h"

using qel::core::cppdb::database;
using qel::core::cppdb::debugInfoModule;

namespace {
// Runs f on the current database and hands back its result. The trailing return type only names
// the type of the call and is not evaluated, so a null database is not dereferenced there. The
// pointer is fetched anew on each call, so a database made by a later Init() is picked up.
template <class F>
auto tell(F f) -> decltype(f(*database())) {
    CCppDB* db = database();
    // A void call has no result to make up; in the other branch the empty braces give false for a
    // bool and null for a pointer.
    if constexpr (std::is_void_v<decltype(f(*db))>) {
        if (db) f(*db);
    } else {
        return db ? f(*db) : decltype(f(*db)){};
    }
}
}  // namespace

// Works without a database. The flag is kept apart from the address so that address 0 also counts
// as an entry point. Init() resets the flag, so this has to be called after it.
extern "C" QEL_EXPORT void SetEntryPoint(std::uint32_t address) {
    debugInfoModule().entryPoint = address;
    debugInfoModule().haveEntryPoint = 1;
}

namespace LoadDebugInfo {
// The leading :: picks the global function; without it this one would call itself without end.
void SetEntryPoint(std::uint32_t address) { ::SetEntryPoint(address); }
void SetFormatType(std::int32_t code) { debugInfoModule().formatType = code; }
void SetCrossType(std::int32_t code) { debugInfoModule().crossType = code; }
// Read when Init() makes a database, so this, the folder and the product name must be set before
// it; the present database does not change its kind.
void IsOnDemand(std::int32_t flag) { debugInfoModule().onDemand = flag; }
// The text is copied, so the caller's buffer may go afterwards; null is stored as an empty string,
// since a std::string cannot be assigned from null.
void OnDemandTempDir(const char* folder) { debugInfoModule().onDemandTempDir = folder ? folder : ""; }
void VqName(const char* name) { debugInfoModule().productName = name ? name : ""; }
// The earlier database goes even when memory runs out for the new one; the calls below then find
// none.
void Init() { debugInfoModule().init(); }
// Leaves the settings and the entry point as they are.
void Clear() { debugInfoModule().clear(); }

CVLocalScope* AddSubScope(std::uint32_t low, std::uint32_t high) {
    return tell([&](CCppDB& db) { return db.AddSubScope(low, high); });
}
CVLocalScope* AddLocalScope(const char* name, std::uint32_t low, std::uint32_t high) {
    return tell([&](CCppDB& db) { return db.AddLocalScope(name, low, high); });
}
CVLocalScope* AddSubLocalScope(const char* name, std::uint32_t low, std::uint32_t high) {
    return tell([&](CCppDB& db) { return db.AddSubLocalScope(name, low, high); });
}
CVFileScope* AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                          std::uint32_t unitId) {
    return tell([&](CCppDB& db) { return db.AddFileScope(name, low, high, unitId); });
}
void EndScope(std::uint32_t endAddress) {
    tell([&](CCppDB& db) { db.EndScope(endAddress); });
}
void EndScope() {
    tell([](CCppDB& db) { db.EndScope(); });
}
void EndAllScopes() {
    tell([](CCppDB& db) { db.EndAllScopes(); });
}
// False can also mean that there is no database; the record is then left untouched.
bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id, eScope scope) {
    return tell([&](CCppDB& db) { return db.AddVariable(name, variable, id, scope); });
}
bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.AddVariable(name, variable, id); });
}
bool AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                       std::uint32_t classTypeId) {
    return tell([&](CCppDB& db) { return db.AddMemberVariable(name, variable, id, classTypeId); });
}
bool AddFunction(const char* name, CVFunction* function, std::uint32_t id, eScope scope) {
    return tell([&](CCppDB& db) { return db.AddFunction(name, function, id, scope); });
}
bool AddFunction(const char* name, CVFunction* function, std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.AddFunction(name, function, id); });
}
bool AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                       std::uint32_t classTypeId) {
    return tell([&](CCppDB& db) { return db.AddMemberFunction(name, function, id, classTypeId); });
}
bool AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) {
    return tell([&](CCppDB& db) { return db.AddType(name, type, id, scope); });
}
bool AddType(const char* name, CVType* type, std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.AddType(name, type, id); });
}
bool AddMemberType(const char* name, CVType* type, std::uint32_t id, std::uint32_t classTypeId) {
    return tell([&](CCppDB& db) { return db.AddMemberType(name, type, id, classTypeId); });
}
bool AddSrcName(std::uint32_t unitId, const char* sourceName) {
    return tell([&](CCppDB& db) { return db.AddSrcName(unitId, sourceName); });
}
bool AddSrcName(const char* sourceName) {
    return tell([&](CCppDB& db) { return db.AddSrcName(sourceName); });
}
// Null can also mean that there is no database, so check the result of these look-ups before using
// it.
CVVariable* id2vari(std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.id2vari(id); });
}
CVFunction* id2func(std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.id2func(id); });
}
CVType* id2type(std::uint32_t id) {
    return tell([&](CCppDB& db) { return db.id2type(id); });
}
}  // namespace LoadDebugInfo
